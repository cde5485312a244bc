// The JPEG codec (libjpeg-turbo): writing RGB at a quality (alpha dropped:
// JPEG has none) and reading any baseline or progressive file, grey, RGB,
// YCbCr, CMYK or YCCK, into straight RGBA8 rows with alpha 255.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Baseline JPEG at `quality` (1..100, clamped) of the R, G and B bytes as
// they are: nothing is composited under transparent pixels.
// Reports the rows written.
Result<std::vector<uint8_t>> encode_jpeg(const RgbaView& image, int quality,
                                         ProgressSpan progress = {});

// Failures carry libjpeg's text (or the source's read error); the sink's
// refusals pass unchanged. A file that ends before its last scan is a failure.
Status decode_jpeg(ByteSource& source, PixelRowSink& sink);

}  // namespace morv
