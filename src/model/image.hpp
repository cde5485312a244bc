// Decoded pixels of a placed image: straight RGBA8, rows packed from the
// top-left. Buffers are immutable once built and shared between copies of an
// image item (history, clipboard, frames); changing pixels means a new buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace morv {

struct PixelBuffer {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;  // exactly width × height × 4
  // Identifies this content for caches; a new buffer always has a new one.
  uint64_t generation = 0;

  bool content_equals(const PixelBuffer& other) const {
    return width == other.width && height == other.height && bytes == other.bytes;
  }
};

using SharedPixels = std::shared_ptr<const PixelBuffer>;

// Builds a shared buffer with a fresh generation. The byte count is the
// caller's invariant (width × height × 4).
SharedPixels make_pixels(uint32_t width, uint32_t height, std::vector<uint8_t> bytes);

// Equal when both are absent or both hold the same size and bytes.
bool same_pixels(const SharedPixels& a, const SharedPixels& b);

}  // namespace morv
