// JPEG writing (libjpeg-turbo). Alpha is dropped: JPEG has none.
#pragma once

#include <string>

#include "io/codecs/raster_image.hpp"
#include "result.hpp"

namespace morv {

// Baseline JPEG at `quality` (1..100, clamped) of the RGB channels.
Result<std::string> encode_jpeg(const RgbaView& image, int quality);

}  // namespace morv
