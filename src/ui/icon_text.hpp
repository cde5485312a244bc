// Interface texts as the toolkit can draw them: its characters are 16-bit, so
// characters beyond U+FFFF (emoji and mathematical letters in some labels),
// and the few symbols the interface face lacks (✨ ⬭), are replaced at draw
// time by the matching glyph of the embedded icon font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morv {

// The text with every such character replaced by its icon glyph (U+FFFD for
// a character above U+FFFF that has none) and emoji presentation selectors
// dropped.
std::string icon_text(std::string_view text);
// The icon glyphs icon_text puts in place of characters.
std::vector<char32_t> icon_text_glyphs();

}  // namespace morv
