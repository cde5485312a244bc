// The WebP codec (libwebp): lossless writing that keeps every byte, the colour
// under fully transparent pixels included, and reading of still pictures
// (lossy or lossless, with or without alpha) into straight RGBA8 rows.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Fails with the encoder's text, for example for a side over 16383 pixels.
// Reports the encoder's own progress.
Result<std::vector<uint8_t>> encode_webp_lossless(const RgbaView& image,
                                                  ProgressSpan progress = {});

// Reads the header from the first bytes, lets the sink judge the size, then
// loads the whole file and decodes it. Failures carry the decoder's text.
Status decode_webp(ByteSource& source, PixelRowSink& sink);

}  // namespace morv
