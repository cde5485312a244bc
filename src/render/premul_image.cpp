/*
 * Blends one image onto another in place through pixman, which works directly on both pixel
 * vectors. Images that fail the size checks leave dst untouched.
 */
#include "render/premul_image.hpp"

#include <pixman.h>

#include <algorithm>
#include <limits>

namespace morv {
namespace {

// The row stride goes to pixman as an int in bytes: 536,870,911 pixels give 2,147,483,644, which
// still fits.
constexpr uint32_t kMaxPixmanWidth = std::numeric_limits<int>::max() / 4;

bool fits_pixman(const PremulImage& image) {
  // Widened first, since 65536 × 65536 would wrap to 0 in 32 bits.
  return image.pixels.size() == size_t{image.width} * image.height &&
         image.width <= kMaxPixmanWidth &&
         image.height <= static_cast<uint32_t>(std::numeric_limits<int>::max());
}

// pixman never writes through a source image; the cast only fits its C signature.
pixman_image_t* wrap(const PremulImage& image) {
  return pixman_image_create_bits(
      PIXMAN_a8b8g8r8, static_cast<int>(image.width), static_cast<int>(image.height),
      const_cast<uint32_t*>(image.pixels.data()), static_cast<int>(image.width * 4));
}

}  // namespace

void draw_over(PremulImage& dst, const PremulImage& src) {
  const uint32_t w = std::min(dst.width, src.width);
  const uint32_t h = std::min(dst.height, src.height);
  if (w == 0 || h == 0 || !fits_pixman(dst) || !fits_pixman(src)) return;
  pixman_image_t* s = wrap(src);
  pixman_image_t* d = wrap(dst);
  if (s && d) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, static_cast<int>(w),
                             static_cast<int>(h));
  }
  // This frees pixman's header; the pixels stay with their vector.
  if (s) pixman_image_unref(s);
  if (d) pixman_image_unref(d);
}

}  // namespace morv
