// The BMP codec: writing 32 bits per pixel with an alpha mask
// (BITMAPV4HEADER, bottom-up rows), and reading uncompressed 1- to 32-bit
// BMP files through stb_image into straight RGBA8 rows.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/byte_source.hpp"
#include "io/codecs/pixel_sink.hpp"
#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"

namespace morv {

Result<std::vector<uint8_t>> encode_bmp(const RgbaView& image);

// Reads the header from the first bytes, lets the sink judge the size, then
// loads the whole file. Failures carry stb_image's text (RLE files are
// refused by it); a file shorter than its pixel rows is refused too.
Status decode_bmp(ByteSource& source, PixelRowSink& sink);

}  // namespace morv
