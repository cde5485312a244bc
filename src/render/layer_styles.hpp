// Finishing a layer image: the layer mask hides parts of it, then the layer
// styles (drop shadow, outside stroke, glow) add effects built from its alpha.
// Images are premultiplied and of the document size; planes are one byte per
// pixel of that size, rows from the top-left.
#pragma once

#include <cstdint>
#include <vector>

#include "model/document.hpp"
#include "model/raster.hpp"
#include "render/premul_image.hpp"

namespace morv {

// Scales every pixel by its mask value, the mask's R byte where the mask
// pixel's alpha is not 0. Pixels under a transparent mask pixel or outside the
// mask's tiles stay as they are. The mask is in document coordinates.
void apply_layer_mask(PremulImage& image, const Raster& mask);
// The same inside rect only (the compositor's partial refresh).
void apply_layer_mask(PremulImage& image, const Raster& mask, PixelRect rect);

// Applies the styles in list order, each seeing the result of those before it.
PremulImage apply_layer_styles(PremulImage image, const std::vector<LayerStyle>& styles);

// The premultiplied image of one colour whose coverage is the plane (value /
// 255 times the colour's alpha). Indices past width × height are ignored.
PremulImage colorize_mask(const std::vector<uint8_t>& plane, Rgba color, uint32_t width,
                          uint32_t height);

// The alpha byte of every pixel.
std::vector<uint8_t> alpha_plane(const PremulImage& image);

// The outside ring of an alpha plane: 255 on each pixel with alpha 0 whose
// Euclidean distance to the nearest pixel with alpha is at most r, else 0.
// Exact and O(pixels) whatever r (a squared distance transform in 64-bit
// integers), so a huge stroke width costs no more than a small one.
std::vector<uint8_t> stroke_ring_plane(const std::vector<uint8_t>& alpha, uint32_t width,
                                       uint32_t height, int64_t r);

}  // namespace morv
