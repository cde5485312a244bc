// A second coverage rule for long ribbons at the one-pixel floor of their
// width, for pictures only ever seen small (the layers panel's thumbnails):
// a pixel gets the ribbon's area within it, clamped to 1, instead of the
// union of the ribbon's pieces. A scribble of a million points scaled down
// to a thumbnail crosses each of its rows hundreds of thousands of times;
// the exact rule sorted millions of edges per row for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/document.hpp"
#include "render/coverage.hpp"
#include "render/ribbon.hpp"

namespace morv {

// Which rule covers the ribbons that thin_ribbon_applies accepts. Every
// other stroke is drawn the same, byte for byte, under both.
enum class ThinRibbons : uint8_t {
  Exact,   // the union of the ribbon's pieces, as the canvas and exports show it
  ByArea,  // thin_ribbon_coverage
};

// From this many points on. It is the count from which the exact rule
// paints a ribbon's bands on every core: below it a thin ribbon costs a
// thumbnail little, and keeps the bytes the canvas's rule gives it.
inline constexpr size_t kThinRibbonPoints = 4096;

// Whether ByArea covers the stroke: a ribbon (not filled) of at least
// kThinRibbonPoints points, each no wider than one pixel (NaN included),
// where it is drawn. Such a ribbon is one pixel wide from end to end, the
// floor of its half-width; a smoothed one's samples lie between its points'
// widths.
bool thin_ribbon_applies(const Stroke& stroke);

// The coverage of the ribbon through these samples over `clip` (inside
// `limit`, the image's bounds): each segment of the centre line deposits
// its length times its width, interpolated between its samples, along its
// length, and each pixel's sum is clamped to 1. Segments with a non-finite
// point are left out. A pixel's coverage depends on neither `clip` nor the
// order its neighbours are computed in, so a repaint of part of an image
// gives the bytes of a whole one. Throws std::bad_alloc, and WorkCancelled
// from its cancel points.
CoverageMask thin_ribbon_coverage(std::span<const RibbonSample> samples, PixelRect limit,
                                  PixelRect clip);

}  // namespace morv
