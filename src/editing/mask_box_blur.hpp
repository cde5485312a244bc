// Box means over 8-bit planes (masks, alpha planes), the blur behind the
// layer styles' shadows and glows and the fill's feathered edge.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

enum class BlurDirection { AlongRows, AlongColumns };

// Truncated box mean of radius r along one direction; the window shrinks at
// the edges instead of padding. A plane whose size is not width × height, or a
// radius or size of 0, gives a copy.
std::vector<uint8_t> box_blur_mask_pass(const std::vector<uint8_t>& plane, uint32_t width,
                                        uint32_t height, uint32_t r, BlurDirection direction);

// Along the rows, then along the columns of that truncated result. The plane
// is handed over: the column pass writes back into it, so a blur costs one
// extra plane instead of two.
std::vector<uint8_t> box_blur_mask(std::vector<uint8_t> plane, uint32_t width, uint32_t height,
                                   uint32_t r);

}  // namespace morv
