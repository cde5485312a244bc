// BMP writing: 32 bits per pixel with an alpha mask (BITMAPV4HEADER), bottom-up rows.
#pragma once

#include <string>

#include "io/codecs/raster_image.hpp"
#include "result.hpp"

namespace morv {

Result<std::string> encode_bmp(const RgbaView& image);

}  // namespace morv
