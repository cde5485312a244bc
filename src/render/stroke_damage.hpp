// Which part of a layer image a change of its stroke list touches: each
// stroke's paint area remembered with its hash, and the difference between
// the strokes a layer image was rendered from and the layer's strokes now.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"
#include "render/premul_image.hpp"

namespace morv {

// The box of a stroke's points and how far its paint may reach beyond it:
// the widest width and, for smoothed ribbons, half the points' extent (a
// uniform Catmull-Rom curve leaves the box of its points by less than 0.15
// of that extent). None when a value is not finite.
struct StrokeReach {
  float x0, y0, x1, y1;
  float grow;  // without any anti-aliasing margin
};
std::optional<StrokeReach> stroke_reach(const Stroke& stroke);

// A box, inside `limit`, outside which the stroke paints nothing: the box of
// the points (of the smoothed curve's samples for smoothed ribbons) grown by
// the widest width, plus a margin for anti-aliasing. The whole of `limit`
// when a value is not finite.
PixelRect stroke_paint_area(const Stroke& stroke, PixelRect limit);

// A stroke as a layer image was rendered from it.
struct StrokeStamp {
  uint64_t hash = 0;
  PixelRect area;
};

// The stamps of the layer's strokes now (hashes in list order, as
// compositor_detail::layer_hashes gives them), reusing the areas of `before`
// for unchanged strokes.
std::vector<StrokeStamp> stamp_strokes(const std::vector<StrokeStamp>& before,
                                       const std::vector<Stroke>& strokes,
                                       const std::vector<uint64_t>& hashes, PixelRect limit);

// The area where a layer image rendered from `before` may differ from one
// rendered from `after` when nothing else changed: the union of the areas of
// strokes that went, came or changed. None when the strokes both lists share
// changed their relative order (a repaint of their areas alone would not
// follow the new order everywhere).
std::optional<PixelRect> stroke_damage(const std::vector<StrokeStamp>& before,
                                       const std::vector<StrokeStamp>& after);

}  // namespace morv
