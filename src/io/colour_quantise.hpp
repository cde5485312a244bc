// Palette reduction for indexed formats (GIF): median cut over a 15-bit
// colour histogram, with the palette colours taken as the mean of the real
// colours that fell into each box.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "io/codecs/raster_image.hpp"

namespace morv {

struct QuantisedImage {
  std::vector<std::array<uint8_t, 3>> palette;  // at most max_colours entries
  std::vector<uint8_t> indices;                 // one per pixel, rows top to bottom
  // Index given to fully transparent pixels, or -1 when none is transparent.
  int transparent_index = -1;
};

// Reduces the image to at most `max_colours` opaque colours (1..256), plus one
// transparent entry when some pixel has alpha 0 (then at most 255 opaque).
QuantisedImage quantise_colours(const RgbaView& image, int max_colours = 256);

}  // namespace morv
