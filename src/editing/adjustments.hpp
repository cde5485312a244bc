// What an adjustment layer does to the straight RGBA8 image below it.
// The colour variants change R, G and B in place; the spatial variants build
// a new image of the same size; Preset runs its one-shot filter.
#pragma once

#include <cstdint>
#include <vector>

#include "model/adjustment.hpp"

namespace morv {

// Where a buffer lies in the picture it was cut from: its top-left corner
// and the picture's size. The kinds tied to the picture's centre, edges or
// grid compute every position in the picture's coordinates, so a part cut
// with their reach around it gives, away from its cut edges, the pixels the
// whole picture gives there. A default window is the whole buffer.
struct PictureWindow {
  int64_t x0 = 0, y0 = 0;
  uint32_t width = 0, height = 0;  // 0: the buffer's own size
};

// Changes `pixels` (straight RGBA8, width × height × 4 bytes, rows from the
// top-left) according to `adjustment`; every kind runs here. The colour
// variants visit every whole pixel of the buffer, ignore a trailing partial
// one and never touch alpha. Reentrant.
// `window` places the buffer in a larger picture: see PictureWindow.
void apply_adjustment(const Adjustment& adjustment, std::vector<uint8_t>& pixels, uint32_t width,
                      uint32_t height, PictureWindow window = {});

}  // namespace morv
