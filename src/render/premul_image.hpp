// The compositor's working image: premultiplied RGBA8 of a fixed size, one
// 32-bit word per pixel with R in the lowest byte (R | G << 8 | B << 16 | A << 24),
// which pixman reads as PIXMAN_a8b8g8r8 without any channel swapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morv {

// Invariant: pixels.size() == width × height, rows from the top-left, and no
// colour byte of a pixel exceeds its alpha (premultiplied).
struct PremulImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;

  PremulImage() = default;
  // A fully transparent image.
  PremulImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t{w} * h, 0u) {}

  friend bool operator==(const PremulImage&, const PremulImage&) = default;
};

inline uint8_t premul_alpha(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 24); }

// Draws src over dst at (0, 0): source-over, opacity 1, no transform, over the
// area the two images share. An image that breaks the size invariant, or is
// beyond pixman's range (a row of 2^31 bytes or more), is left undrawn; the
// compositor never makes such images.
void draw_over(PremulImage& dst, const PremulImage& src);

}  // namespace morv
