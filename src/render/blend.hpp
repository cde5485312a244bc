// Drawing one premultiplied image onto another with a layer's blend mode and
// opacity: source-over for Normal, the separable blend modes (multiply,
// screen, overlay, darken, lighten, soft-light, hard-light, difference,
// exclusion, color-dodge, color-burn) combined with source-over for the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/document.hpp"
#include "render/premul_image.hpp"

namespace morv {

// Composites the source pixels onto dst inside `rect` (clipped to dst):
// `src` points at the source pixel that lands on (rect.x0, rect.y0) and its
// rows lie `src_stride` pixels apart. The opacity (0..1; NaN and values
// above 1 act as 1) scales the source's colour and alpha first. With the
// backdrop Cb and source Cs un-premultiplied in 0..1 and B the mode's
// function, every pixel becomes co = cs·(1 − αb) + cb·(1 − αs) + αs·αb·B(Cb,
// Cs), αo = αs + αb·(1 − αs).
void composite_pixels(PremulImage& dst, PixelRect rect, const uint32_t* src, size_t src_stride,
                      BlendMode mode, float opacity);

// The whole of `src` (of dst's size) composited inside rect.
void composite_image(PremulImage& dst, const PremulImage& src, PixelRect rect, BlendMode mode,
                     float opacity);

// One row of n pixels composited in place with one of the eleven separable
// modes (not Normal), by our own loops; exposed for the tests and the
// benchmark against pixman's versions.
void blend_row_separable(uint32_t* dst, const uint32_t* src, size_t n, BlendMode mode,
                         float opacity);

}  // namespace morv
