// The process-wide interface language and the choice of one half of a
// French/English text pair. Choosing the language at start and saving it
// belong to the preferences; this file keeps only the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morv {

enum class Language : uint8_t { Fr = 0, En = 1 };

Language current_language();
// Changes the language of every text produced afterwards; writes no file.
void set_current_language(Language language);
std::string_view language_debug_name(Language language);

// The half of a text pair to show now: English only when the language is En.
inline std::string_view tr(std::string_view fr, std::string_view en) {
  return current_language() == Language::En ? en : fr;
}

// A text as this platform writes key chords: the texts of the design use the
// Apple glyphs ⌘, ⌥ and ⇧, shown here as "Ctrl+", "Alt+" and "Shift+". A run
// of glyphs is written in the order Ctrl, Alt, Shift whatever order it had
// ("⌥⌘C" → "Ctrl+Alt+C"); no "+" is added before a "/", the end of a word or
// a "+" that joins the chord to a word ("⌥+clic" → "Alt+clic", "⇧/⌘+clic" →
// "Shift/Ctrl+clic"), while the "+" key keeps its own ("⌘+" → "Ctrl++"). Stored
// shortcut names never go through this: it is for display only.
std::string platform_shortcut_text(std::string_view text);

}  // namespace morv
