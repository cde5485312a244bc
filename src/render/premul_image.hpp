// The compositor's working image: premultiplied RGBA8 of a fixed size, one
// 32-bit word per pixel with R in the lowest byte (R | G << 8 | B << 16 | A << 24),
// which pixman reads as PIXMAN_a8b8g8r8 without any channel swapping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/zeroed_memory.hpp"

namespace morv {

// A rectangle of whole pixels, [x0, x1) × [y0, y1); empty when either side
// is not positive.
struct PixelRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int32_t width() const { return empty() ? 0 : x1 - x0; }
  int32_t height() const { return empty() ? 0 : y1 - y0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline PixelRect intersect(PixelRect a, PixelRect b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect unite(PixelRect a, PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Invariant: pixels.size() == width × height, rows from the top-left, and no
// colour byte of a pixel exceeds its alpha (premultiplied).
// Pixel storage of whole images: new ones are zero without a clearing pass.
using PixelVector = std::vector<uint32_t, ZeroedAllocator<uint32_t>>;

struct PremulImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelVector pixels;

  PremulImage() = default;
  // A fully transparent image (fresh zero memory, not written).
  PremulImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t{w} * h) {}
  // Copies go through one memmove, not an element loop of the allocator.
  PremulImage(const PremulImage& other)
      : width(other.width), height(other.height), pixels(other.pixels.size()) {
    std::copy(other.pixels.begin(), other.pixels.end(), pixels.begin());
  }
  PremulImage& operator=(const PremulImage& other) {
    if (this != &other) *this = PremulImage(other);
    return *this;
  }
  PremulImage(PremulImage&&) noexcept = default;
  PremulImage& operator=(PremulImage&&) noexcept = default;

  PixelRect bounds() const {
    return {0, 0, static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX)),
            static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX))};
  }

  friend bool operator==(const PremulImage&, const PremulImage&) = default;
};

inline uint8_t premul_alpha(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 24); }

// A straight RGBA8 pixel (R in the lowest byte) premultiplied as raster
// tiles enter the compositor: each colour byte ⌊c · a / 255⌋.
inline uint32_t premultiply_straight(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  // ⌊x / 255⌋ for 0 ≤ x ≤ 65534 without a division.
  const auto scaled = [a](uint32_t c) {
    const uint32_t x = c * a;
    return (x + 1 + (x >> 8)) >> 8;
  };
  return scaled(pixel & 255u) | scaled((pixel >> 8) & 255u) << 8 |
         scaled((pixel >> 16) & 255u) << 16 | a << 24;
}

// Draws src over dst at (0, 0): source-over, opacity 1, no transform, over the
// area the two images share. An image that breaks the size invariant, or is
// beyond pixman's range (a row of 2^31 bytes or more), is left undrawn; the
// compositor never makes such images.
void draw_over(PremulImage& dst, const PremulImage& src);

}  // namespace morv
