// The TIFF codec (libtiff): writing 8-bit RGBA with unassociated alpha, and
// reading the first directory of any TIFF that libtiff's RGBA interface
// accepts (strips or tiles, any compression it knows, 1 to 16 bits, grey,
// palette, RGB, CMYK, YCbCr) into straight RGBA8 rows.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Reports the rows written.
Result<std::vector<uint8_t>> encode_tiff(const RgbaView& image, ProgressSpan progress = {});

// Failures carry libtiff's text; the sink's refusals pass unchanged.
Status decode_tiff(ByteSource& source, PixelRowSink& sink);

}  // namespace morv
