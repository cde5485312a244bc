// The view of the document on the canvas and the screen rectangles the canvas
// panel records. Screen values are in points, document values in document
// pixels.
#pragma once

#include "model/types.hpp"

namespace morv {

// A screen rectangle from its minimum to its maximum corner; empty (all 0)
// before the canvas is first drawn.
struct ScreenRect {
  Vec2 min;
  Vec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct CanvasView {
  float zoom = 1.0f;      // screen points per document pixel
  Vec2 pan;               // screen offset of document point (0, 0) from the canvas's top-left
  float rotation = 0.0f;  // radians, about document point (0, 0)
  friend bool operator==(const CanvasView&, const CanvasView&) = default;
};

// Two points of a drag (start, then current or end), in document pixels unless
// the field says otherwise.
struct PointSpan {
  Vec2 start;
  Vec2 end;
  friend bool operator==(const PointSpan&, const PointSpan&) = default;
};

}  // namespace morv
