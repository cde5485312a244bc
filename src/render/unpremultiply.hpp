// Turning the compositor's premultiplied pixels back into straight ones for
// content that is composed again (a flattened raster, a merged image).
#pragma once

#include <cstdint>
#include <vector>

#include "render/premul_image.hpp"

namespace morv {

// Straight RGBA8 bytes, rows from the top-left, that the compositor's
// premultiplication of rasters and image items (⌊c · a / 255⌋) turns back into
// exactly these pixels: c = ⌈p · 255 / a⌉, at most 255; alpha 0 gives
// (0, 0, 0, 0). Content made from a composite then composes as it looked.
// Dividing in linear light instead shifts translucent colours by tens of
// steps.
std::vector<uint8_t> unpremultiply_exact(const PremulImage& image);

}  // namespace morv
