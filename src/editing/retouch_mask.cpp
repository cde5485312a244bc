/*
 * Marks an ellipse by scaling each pixel centre's offset by the half axes and testing it against
 * the unit circle, visiting only the part of the rectangle inside the image.
 */
#include "editing/retouch_mask.hpp"

#include <algorithm>

namespace morv {

std::vector<uint8_t> ellipse_mask(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1,
                                  uint32_t y1) {
  std::vector<uint8_t> mask(size_t{w} * h, 0);
  const uint32_t x_end = std::min(w, x1), y_end = std::min(h, y1);
  if (x0 >= x_end || y0 >= y_end) return mask;
  const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  const float rx = (fx1 - fx0) * 0.5f, ry = (fy1 - fy0) * 0.5f;
  // Large coordinates can round to the same float (16777216 and 16777217 do), which leaves a half
  // axis of 0 that the loops would divide by.
  if (!(rx > 0.0f) || !(ry > 0.0f)) return mask;
  const float cx = (fx0 + fx1) * 0.5f, cy = (fy0 + fy1) * 0.5f;
  for (uint32_t y = y0; y < y_end; ++y) {
    const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
    uint8_t* line = mask.data() + size_t{y} * w;
    for (uint32_t x = x0; x < x_end; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
      // Tested at pixel centres; a NaN sum compares false and stays outside.
      if (dx * dx + dy * dy <= 1.0f) line[x] = 1;
    }
  }
  return mask;
}

}  // namespace morv
