// What an adjustment layer does to the straight RGBA8 image below it.
// The colour variants change R, G and B in place; the spatial variants build
// a new image of the same size; Preset runs its one-shot filter.
#pragma once

#include <cstdint>
#include <vector>

#include "model/adjustment.hpp"

namespace morv {

// Changes `pixels` (straight RGBA8, width × height × 4 bytes, rows from the
// top-left) according to `adjustment`; every kind runs here. The colour
// variants visit every whole pixel of the buffer, ignore a trailing partial
// one and never touch alpha. Reentrant.
void apply_adjustment(const Adjustment& adjustment, std::vector<uint8_t>& pixels, uint32_t width,
                      uint32_t height);

}  // namespace morv
