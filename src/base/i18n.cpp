#include "base/i18n.hpp"

#include <atomic>
#include <cctype>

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

std::string platform_shortcut_text(std::string_view text) {
  static constexpr std::string_view kCommand = "\u2318";  // ⌘
  static constexpr std::string_view kOption = "\u2325";   // ⌥
  static constexpr std::string_view kShift = "\u21E7";    // ⇧
  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (i < text.size()) {
    bool ctrl = false, alt = false, shift = false;
    size_t j = i;
    for (;;) {
      std::string_view rest = text.substr(j);
      if (rest.starts_with(kCommand)) { ctrl = true; j += kCommand.size(); }
      else if (rest.starts_with(kOption)) { alt = true; j += kOption.size(); }
      else if (rest.starts_with(kShift)) { shift = true; j += kShift.size(); }
      else break;
    }
    if (j == i) {
      out += text[i++];
      continue;
    }
    std::string chord;
    for (auto [on, name] : {std::pair{ctrl, "Ctrl"}, std::pair{alt, "Alt"}, std::pair{shift, "Shift"}}) {
      if (!on) continue;
      if (!chord.empty()) chord += '+';
      chord += name;
    }
    out += chord;
    // "⌘/Ctrl" would name the same key twice once ⌘ reads "Ctrl".
    static constexpr std::string_view kCtrlAgain = "/Ctrl";
    if (chord == "Ctrl" && text.substr(j).starts_with(kCtrlAgain)) j += kCtrlAgain.size();
    const char next = j < text.size() ? text[j] : ' ';
    // A "+" written after the glyphs joins them to a word ("⌥+clic"); one
    // that ends the chord is the key itself ("(⌘+)" → "Ctrl++").
    const auto after_next = static_cast<unsigned char>(j + 1 < text.size() ? text[j + 1] : ' ');
    const bool plus_joins = next == '+' && (std::isalnum(after_next) != 0 || after_next >= 0x80);
    const bool key_follows = !plus_joins && next != '/' && next != ' ' && next != ')' &&
                             next != ',' && next != '.' && next != ';';
    if (key_follows) out += '+';
    i = j;
  }
  return out;
}

std::string_view language_debug_name(Language language) {
  return language == Language::En ? "En" : "Fr";
}

}  // namespace morv
