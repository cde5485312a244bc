// Masked fixes of a straight RGBA8 buffer (rows from the top-left, 4 bytes a
// pixel): filling a marked region from its surroundings, edge-keeping
// smoothing, and red-eye removal. Each changes the pixels in place and leaves
// them untouched when its inputs do not fit together. Reentrant: every call
// owns its scratch memory.
#pragma once

#include <cstdint>
#include <vector>

#include "jobs/work_progress.hpp"

namespace morv {

// Diffusion rounds of inpaint_region: max(width, height) / 2 within 20..200.
uint32_t inpaint_rounds(uint32_t width, uint32_t height);

// Marked (non-zero) pixels first take the colour of the nearest unmarked one
// (4-neighbour steps), then are averaged with their neighbours for
// inpaint_rounds rounds. Untouched unless some mask byte is exactly 1. Time
// and memory follow the marked area's bounding box, not the picture. Reports
// its rounds; once cancelled it stops early with a partial result.
void inpaint_region(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                    const std::vector<uint8_t>& mask, ProgressSpan progress = {});

// Each pixel whose mask byte is 1 mixes, by `strength` (0..1), its colour with
// the mean colour of the 7 × 7 samples around it (edges repeated) whose luma
// lies within 30 of its own. Alpha is kept. Reports its rows as
// smooth_all_pixels does.
void smooth_masked_pixels(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                          const std::vector<uint8_t>& mask, float strength,
                          ProgressSpan progress = {});

// smooth_masked_pixels with every pixel marked, without building the mask;
// reports its rows and stops early (a partial result) once cancelled.
void smooth_all_pixels(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                       float strength, ProgressSpan progress = {});

// Marked pixels whose red clearly dominates get R = round((G + B) / 2).
void fix_red_eye(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& mask);

}  // namespace morv
