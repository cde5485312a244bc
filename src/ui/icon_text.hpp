// Interface texts as the toolkit can draw them: its characters are 16-bit, so
// characters beyond U+FFFF (emoji and mathematical letters in some labels)
// are replaced at draw time by the matching glyph of the embedded icon font.
#pragma once

#include <string>
#include <string_view>

namespace morv {

// The text with every character above U+FFFF replaced by its icon glyph
// (U+FFFD when it has none) and emoji presentation selectors dropped.
std::string icon_text(std::string_view text);

}  // namespace morv
