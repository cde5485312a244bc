// The seventeen one-shot filters (the presets of an adjustment layer and of
// the Filters menu) on a straight RGBA8 buffer, rows from the top-left.
// Arithmetic is in 32-bit floats; "byte of v" clamps to 0..255 and then drops
// the fraction (NaN gives 0). Reentrant: no shared scratch memory.
#pragma once

#include <cstdint>
#include <vector>

#include "model/adjustment.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Runs the filter in place. Point filters visit every whole pixel of the
// buffer; neighbourhood filters need width, height ≥ 1 and a buffer of at
// least width × height × 4 bytes, and leave it unchanged otherwise. Only Blur
// changes alpha. Reports its progress as it goes; once cancelled it stops
// and leaves the buffer partly filtered, for the caller to throw away.
void apply_adjustment_preset(AdjustmentPreset preset, std::vector<uint8_t>& pixels,
                             uint32_t width, uint32_t height, ProgressSpan progress = {});

// One direction of Blur: every value becomes the truncated mean of the values
// at −2..+2 along its row (horizontal) or column that lie inside the picture,
// all four channels. A buffer that does not hold the picture gives all zero.
std::vector<uint8_t> box_blur_pass_rgba(const std::vector<uint8_t>& pixels, uint32_t width,
                                        uint32_t height, bool horizontal,
                                        ProgressSpan progress = {});

// The edge set of Canny's last steps from the suppressed magnitudes: strong
// at 500 and above, weak from 200, weak pixels kept when 8-connected through
// weak ones to a strong one. 1 for an edge, else 0.
std::vector<uint8_t> canny_edges_from_suppressed(const std::vector<float>& suppressed,
                                                 uint32_t width, uint32_t height);

}  // namespace morv
