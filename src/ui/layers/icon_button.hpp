// The small glyph button of the layer rows and the group headers.
#pragma once

#include <string_view>

namespace morv {

inline constexpr float kIconButtonSide = 22.0f;
inline constexpr float kIconButtonGlyphSize = 15.0f;

// Takes exactly 22 × 22 points that sense clicks; `id` names it within the
// current id scope. Active: the square inset by 1 point is filled with the
// selection colour, corners of 4; otherwise, while hovered, with the hovered
// widget fill. The glyph is centred in the interface face at 15 points. The
// button is the toolkit's last item (hover, drag) after the call. Returns
// whether it was clicked.
bool icon_button(const char* id, bool active, std::string_view glyph);

}  // namespace morv
