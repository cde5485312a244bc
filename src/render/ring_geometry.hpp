// Polygon rings in 64-bit floats and the two ways a filled outline becomes
// triangles: ear clipping of a simple ring, and a slab fill that covers any
// outline, self-intersecting ones included, under the non-zero rule.
#pragma once

#include <optional>
#include <vector>

#include "render/outline_fill.hpp"

namespace morv::ring {

// Every input is a float, so differences and products of two coordinates
// stay exact or nearly so, and sign tests do not flip on 32-bit rounding.
struct Pt {
  double x = 0;
  double y = 0;
};
// Closed implicitly: the last point joins the first.
using Ring = std::vector<Pt>;

// Twice the signed area of (o, a, b).
double cross(Pt o, Pt a, Pt b);
double signed_area2(const Ring& r);

// Drops consecutive duplicates (the repeated closing point included) and
// points in line with their neighbours; fewer than three left gives empty.
Ring clean_ring(const Ring& in);

// No two edges that are not neighbours in one ring meet (touching counts as
// meeting): each ring is simple and no two rings touch.
bool rings_simple_and_apart(const std::vector<Ring>& rings);

// Whether p lies inside the ring (non-zero rule); p on the ring is
// undefined.
bool inside_ring(const Ring& r, Pt p);

// Ear clipping of a simple ring of either orientation, or of one whose
// holes are joined by bridges. Returns twice the area of the triangles
// added: |signed_area2| when it clipped the whole ring, less when rounding
// left it without an ear.
double ear_clip(Ring ring, std::vector<Triangle2>& out);

// Joins holes lying apart inside a simple outer ring to it, each by a
// bridge from its right-most vertex to the nearest ring vertex that sees it
// (the bridge runs both ways, so the joined ring encloses the outer area
// minus the holes). None when some hole finds no bridge.
std::optional<Ring> bridge_holes(Ring outer, std::vector<Ring> holes);

// Trapezoids between horizontal lines through every vertex and every
// crossing of two edges of the rings, kept where the winding number of all
// rings together is not zero. Within such a slab no edges cross, so this
// covers any set of rings exactly.
void fill_slabs(const std::vector<Ring>& rings, std::vector<Triangle2>& out);

}  // namespace morv::ring
