// Separable resampling of straight RGBA8 pictures and one-byte planes (layer
// rasters and masks of a resized document). The kernel is a parameter so
// that other filters can share the weight tables and the passes.
#pragma once

#include <cstdint>
#include <vector>

#include "jobs/work_progress.hpp"

namespace morv {

// A symmetric filter: weight(d) for a distance d in source pixels at scale 1,
// zero from `support` on. When shrinking, the support widens by the
// reduction ratio so that every source pixel contributes.
struct ResampleKernel {
  float support = 1.0f;
  float (*weight)(float distance) = nullptr;
};

// The triangle (bilinear) kernel: 1 − |d| within 1.
ResampleKernel triangle_kernel();

// The Lanczos kernel of radius 3: sinc(d) · sinc(d / 3) within 3. Its
// negative lobes sharpen; results are rounded and clamped to 0–255.
ResampleKernel lanczos3_kernel();

// Resamples width × height straight RGBA8 (rows from the top, exactly
// width × height × 4 bytes, else an empty result) to new_width × new_height.
// Colours are weighted by alpha, so transparent neighbours (stored as
// 0, 0, 0, 0) never darken an edge; opaque areas give the plain filter.
// Any size 0, or a new size beyond what a document may embed
// (check_embedded_pixels_size), gives an empty result. Reports its blocks of
// output rows; once cancelled it stops early with a partial result.
std::vector<uint8_t> resample_rgba(const std::vector<uint8_t>& rgba, uint32_t width,
                                   uint32_t height, uint32_t new_width, uint32_t new_height,
                                   const ResampleKernel& kernel, ProgressSpan progress = {});

// The same on one byte per pixel (mask values), without any weighting, and
// with the same size limits.
std::vector<uint8_t> resample_plane(const std::vector<uint8_t>& plane, uint32_t width,
                                    uint32_t height, uint32_t new_width, uint32_t new_height,
                                    const ResampleKernel& kernel, ProgressSpan progress = {});

}  // namespace morv
