// Perspective correction of an image's pixels: the picture is warped so that
// its four corners land on a given quad, sampled nearest, transparent outside.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/types.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Top-left, top-right, bottom-right, bottom-left, in source pixel coordinates.
using Quad = std::array<Vec2, 4>;

// The quad of a pw × ph picture whose corners move by `offsets` (fractions of
// the pixel width and height, in the order of Quad).
Quad perspective_quad(uint32_t pw, uint32_t ph, const std::array<Vec2, 4>& offsets);

// The warped picture's box: its origin (minx, miny) in source pixels and its
// size max(round(extent), 1). A size past 32 bits saturates (a guard refuses
// it); a quad that is not finite gives none.
struct QuadBounds {
  float minx = 0.0f;
  float miny = 0.0f;
  uint32_t width = 0;
  uint32_t height = 0;
};
std::optional<QuadBounds> quad_bounds(const Quad& quad);

struct WarpedImage {
  QuadBounds bounds;
  std::vector<uint8_t> rgba;  // bounds.width × bounds.height × 4, straight
};

// None when the quad cannot carry the picture (corners that coincide or lie
// on one line) or is not finite. `pixels` holds pw × ph × 4 bytes; the caller
// has checked the bounds' size. Reports its rows; once cancelled it stops
// early with a partial picture.
std::optional<WarpedImage> warp_image_to_quad(std::span<const uint8_t> pixels, uint32_t pw,
                                              uint32_t ph, const Quad& quad,
                                              ProgressSpan progress = {});

}  // namespace morv
