// The elliptic area of the red-eye retouch, as a mask of one byte per image
// pixel (1 inside, 0 outside), rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

// w × h bytes, 1 at the pixels whose centres lie in the ellipse inscribed in
// [x0, x1) × [y0, y1). Pixels of the rectangle outside the image are not
// visited, but the ellipse keeps the rectangle's full size and centre. A
// rectangle without area gives an all-zero mask.
std::vector<uint8_t> ellipse_mask(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1,
                                  uint32_t y1);

}  // namespace morv
