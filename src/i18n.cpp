#include "i18n.hpp"

#include <atomic>

namespace morv {
namespace {
// Read on every frame from the UI thread; atomic so that a platform thread
// producing a text (a message box) never races with a change.
std::atomic<Language> g_language{Language::Fr};
}  // namespace

Language current_language() { return g_language.load(std::memory_order_relaxed); }

void set_current_language(Language language) {
  g_language.store(language, std::memory_order_relaxed);
}

std::string_view language_debug_name(Language language) {
  return language == Language::En ? "En" : "Fr";
}

}  // namespace morv
