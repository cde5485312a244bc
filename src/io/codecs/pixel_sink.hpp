// The interface between picture decoders and what receives their pixels, so
// that a decoder can write straight into raster tiles or into one buffer
// without holding the whole picture twice.
#pragma once

#include <cstdint>

#include "result.hpp"

namespace morv {

// Receives straight RGBA8 pixels as a decoder produces them.
class PixelRowSink {
 public:
  virtual ~PixelRowSink() = default;
  // Called once with the size read from the file's header, before any pixel
  // memory is taken; a refusal ends the decoding with that message.
  virtual Status begin(uint32_t width, uint32_t height) = 0;
  // `count` pixels of row y (4 bytes each), placed at x = x0, x0 + step, …
  // (step > 1 for the passes of an interlaced picture). Every pixel of the
  // picture arrives exactly once.
  virtual void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                          uint32_t count) = 0;
};

}  // namespace morv
