// TIFF writing (libtiff): 8-bit RGBA with unassociated alpha, deflate-compressed.
#pragma once

#include <string>

#include "io/codecs/raster_image.hpp"
#include "result.hpp"

namespace morv {

Result<std::string> encode_tiff(const RgbaView& image);

}  // namespace morv
