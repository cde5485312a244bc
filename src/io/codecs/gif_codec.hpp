// The GIF codec (giflib): writing one picture with our own palette, and
// reading the first picture of any GIF (animated or interlaced ones included)
// into straight RGBA8 rows.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"

namespace morv {

struct GifWriteOptions {
  // false: alpha is ignored and the file holds no extension block at all (the
  // picture exports, whose pictures are opaque). true: pixels of alpha 0 share
  // a transparent index, declared in a Graphic Control Extension (the icon).
  bool transparent_index = false;
};

// One picture, no looping extension. At most 256 distinct colours are kept
// exactly; more are reduced by quantise_colours.
Result<std::vector<uint8_t>> encode_gif(const RgbaView& image, GifWriteOptions options = {});

// The first picture of the file on its logical screen: the screen grows to
// hold a frame that reaches past it, and pixels outside the frame or of the
// transparent index are transparent black. Failures carry giflib's text.
Status decode_gif(ByteSource& source, PixelRowSink& sink);

}  // namespace morv
