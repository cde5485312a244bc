// Lossless WebP writing (libwebp).
#pragma once

#include <string>

#include "io/codecs/raster_image.hpp"
#include "result.hpp"

namespace morv {

Result<std::string> encode_webp_lossless(const RgbaView& image);

}  // namespace morv
