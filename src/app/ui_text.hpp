// An interface text in both languages, kept as data beside the code that
// shows it; the current language picks the half at the point of use.
#pragma once

#include "base/i18n.hpp"

namespace morv {

struct UiText {
  const char* fr;
  const char* en;
  // NUL-terminated, for the toolkit's calls.
  const char* get() const { return current_language() == Language::En ? en : fr; }
};

}  // namespace morv
