/*
 * Divides each packed pixel's colour bytes by its alpha, rounding up.
 */
#include "render/unpremultiply.hpp"

#include <algorithm>

namespace morv {

std::vector<uint8_t> unpremultiply_exact(const PremulImage& image) {
  std::vector<uint8_t> bytes(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    const uint32_t a = p >> 24;
    uint8_t* out = &bytes[i * 4];
    out[3] = static_cast<uint8_t>(a);
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = (p >> (8 * c)) & 0xffu;
      // At alpha 128, v 64 gives 16447 / 128 = 128, which premultiplies back to 64; 127 would give
      // 63.
      out[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a - 1) / a));
    }
  }
  return bytes;
}

}  // namespace morv
