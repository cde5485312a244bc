// Single-picture GIF writing (giflib): colours reduced to a palette, fully
// transparent pixels on a transparent index.
#pragma once

#include <string>

#include "io/codecs/raster_image.hpp"
#include "result.hpp"

namespace morv {

Result<std::string> encode_gif(const RgbaView& image);

}  // namespace morv
