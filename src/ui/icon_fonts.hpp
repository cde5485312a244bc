// The two icon fonts embedded in the program at build time (regular and fill
// weights of the interface's icon family).
#pragma once

#include <span>

namespace morv {

std::span<const unsigned char> icon_font_regular();
std::span<const unsigned char> icon_font_fill();

}  // namespace morv
