// Palette reduction for indexed formats (GIF). A picture with few enough
// distinct colours keeps them exactly; otherwise a self-organising map (a
// one-dimensional Kohonen network trained on every pixel) chooses the
// palette, and each pixel takes its nearest palette colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "io/codecs/raster_image.hpp"

namespace morv {

enum class QuantiseAlpha : uint8_t {
  Ignore,            // every pixel counts by its R, G, B; alpha is not looked at
  TransparentIndex,  // alpha 0 pixels share one extra, transparent entry
};

struct QuantisedImage {
  std::vector<std::array<uint8_t, 3>> palette;  // at least one entry
  std::vector<uint8_t> indices;                 // one per pixel, rows top to bottom
  // Index given to fully transparent pixels, or -1 when none is transparent.
  int transparent_index = -1;
};

// Reduces the image to at most `max_colours` entries (1..256). With
// TransparentIndex and some pixel of alpha 0, one entry is the transparent
// one and at most max_colours − 1 remain for the opaque colours. Exact colours
// are listed in the order they first appear. Deterministic.
QuantisedImage quantise_colours(const RgbaView& image, int max_colours, QuantiseAlpha alpha);

}  // namespace morv
