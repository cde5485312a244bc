// Triangles that cover a filled outline exactly. A fan from the centroid
// only covers a shape that is star-shaped about that centroid; notched,
// U-shaped or self-intersecting outlines are triangulated from the outline
// itself under the non-zero rule.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "model/types.hpp"

namespace morv {

using Triangle2 = std::array<Vec2, 3>;

// True when the fan of triangles (centroid, p[i], p[i+1]), i = 0 … n−2, covers
// the outline exactly: every non-degenerate fan triangle turns the same way,
// no fan edge passes through or starts at the centroid, and the fan turns
// once round the centroid (so an outline that is not closed fails).
bool centroid_fan_is_exact(std::span<const Vec2> outline, Vec2 centroid);

// The outline read as a closed polygon (an implicit edge from the last point
// back to the first) filled under the non-zero rule, as triangles that do
// not overlap. Repeated closing points, duplicate, collinear and non-finite
// points are dropped first. A simple outline is ear-clipped; a
// self-intersecting one is split into simple rings (outer rings with holes,
// joined by bridges) and ear-clipped. Where rounding defeats that, the
// outline is cut into horizontal slabs at every vertex and crossing instead,
// whose trapezoids inside the shape become two triangles each.
std::vector<Triangle2> triangulate_outline(std::span<const Vec2> outline);

}  // namespace morv
