// The view of the document on the canvas and the screen rectangles the canvas
// panel records. Screen values are in points, document values in document
// pixels.
#pragma once

#include <array>
#include <optional>

#include "model/types.hpp"
#include "render/view_transform.hpp"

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

// The frame's mapping: origin = top-left of the canvas + pan.
ViewTransform view_transform_of(const CanvasView& view, const ScreenRect& canvas);

// The document's corners (0, 0), (w, 0), (w, h), (0, h) through the view.
std::array<Vec2, 4> document_corners(const ViewTransform& view, Size2u document_size);

// Axis-aligned box of the document's four corners through the view; a NaN
// coordinate is ignored.
ScreenRect document_box(const ViewTransform& view, Size2u document_size);

// Multiplies the zoom by `factor`, held to kMinZoom…kMaxZoom, keeping the document point
// under the screen point `anchor` where it is; `canvas_min` is the canvas
// rectangle's top-left. At a limit of the range, or with a factor that is not
// a positive number, the view does not move at all.
void zoom_view_about(CanvasView& view, Vec2 canvas_min, Vec2 anchor, float factor);

// The navigation gestures of one frame over the canvas: the scroll delta is
// added to the pan first; then a zoom factor other than 1 scales the zoom
// (held to 0.1…16) about the hover position, so the document point under the
// pointer stays there (the rotation commutes with the scaling). Without a
// hover position the factor is dropped.
void apply_scroll_and_zoom(CanvasView& view, Vec2 canvas_min, Vec2 scroll_delta, float zoom_factor,
                           std::optional<Vec2> hover_pos);

}  // namespace morv
