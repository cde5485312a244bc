// The interface between picture decoders and what receives their pixels, so
// that a decoder can write straight into raster tiles or into one buffer
// without holding the whole picture twice.
#pragma once

#include <cstdint>

#include "base/result.hpp"

namespace morv {

// Receives straight RGBA8 pixels as a decoder produces them.
class PixelRowSink {
 public:
  virtual ~PixelRowSink() = default;
  // Called first, from the header, with the size of the picture decoded in
  // the file's own sample format (see packed_picture_bytes). A refusal ends the
  // decoding with that message. No limit unless a sink sets one.
  virtual Status accept_decoded_bytes(uint64_t /*bytes*/) { return Status::success(); }
  // Called once with the size read from the file's header, before any pixel
  // memory is taken; a refusal ends the decoding with that message.
  virtual Status begin(uint32_t width, uint32_t height) = 0;
  // Called before begin by the decoders that hold more than rows, with all
  // that decoding holds at once: the picture and their own buffers. A
  // refusal ends the decoding with that message, passed on alone. The
  // process's memory budget judges unless a sink says otherwise.
  virtual Status accept_working_bytes(uint64_t bytes);
  // `count` pixels of row y (4 bytes each), placed at x = x0, x0 + step, …
  // (step > 1 for the passes of an interlaced picture). A pixel arrives at
  // most once; rows may come in any order. Pixels that never arrive are
  // transparent: a decoder need not walk a picture's empty area, which a
  // small file may claim to be huge.
  virtual void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                          uint32_t count) = 0;
};

// Bytes of a picture stored as packed rows of `channels` samples of `bits`
// bits each (rows padded to whole bytes); UINT64_MAX when that overflows.
uint64_t packed_picture_bytes(uint64_t width, uint64_t height, uint64_t channels, uint64_t bits);

}  // namespace morv
