// What lies between the page and its screen box in a rotated view. The
// document's drawing is clipped to that box (the renderer clips to upright
// rectangles only), so what a stroke puts past a leaning page edge is
// painted over again with the pasteboard and the page's shadow.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "model/types.hpp"

namespace morv {

class App;

// The page's screen box less the page, given the page's corners in order:
// for each edge that leans, the triangle between it and the box's corner
// outside it. None for an upright page (any quarter turn).
std::vector<std::array<Vec2, 3>> page_box_outside_page(const std::array<Vec2, 4>& page);

// The convex `polygon` cut to the convex `window` (either winding); empty
// when they do not overlap.
std::vector<Vec2> clip_convex(std::span<const Vec2> polygon, std::span<const Vec2> window);

// Paints the pasteboard, and the page's shadow where it falls, over the
// page's box outside the page, after the document's drawing.
void cover_pasteboard_beside_page(const App& app, const std::array<Vec2, 4>& page);

}  // namespace morv
