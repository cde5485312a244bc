// What an adjustment layer does to the straight RGBA8 image below it.
// The colour variants change R, G and B in place; the spatial variants and
// Preset are not applied yet and leave the buffer as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "model/adjustment.hpp"

namespace morv {

// True for the variants apply_adjustment carries out; the others leave the
// buffer unchanged. This is the one place that says which variants run.
bool adjustment_is_applied(const Adjustment& adjustment);

// Changes `pixels` (straight RGBA8, width × height × 4 bytes, rows from the
// top-left) according to `adjustment`. The colour variants visit every whole
// pixel of the buffer, ignore a trailing partial one and never touch alpha.
void apply_adjustment(const Adjustment& adjustment, std::vector<uint8_t>& pixels, uint32_t width,
                      uint32_t height);

}  // namespace morv
