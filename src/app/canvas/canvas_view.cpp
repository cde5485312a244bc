/*
 * Maps the document onto the canvas and changes that mapping. A CanvasView and the canvas
 * rectangle give the transform, from which the page's corners and then its bounding box follow.
 * Navigation changes only the view's pan and zoom; the rotation is read here but not written.
 */
#include "app/canvas/canvas_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/view_actions.hpp"
#include "base/num.hpp"

namespace morv {

ViewTransform view_transform_of(const CanvasView& view, const ScreenRect& canvas) {
  return ViewTransform{canvas.min + view.pan, view.zoom, view.rotation};
}

std::array<Vec2, 4> document_corners(const ViewTransform& view, Size2u document_size) {
  const float w = static_cast<float>(document_size.width);
  const float h = static_cast<float>(document_size.height);
  return {view.doc_to_screen({0, 0}), view.doc_to_screen({w, 0}), view.doc_to_screen({w, h}),
          view.doc_to_screen({0, h})};
}

ScreenRect document_box(const ViewTransform& view, Size2u document_size) {
  const std::array<Vec2, 4> corners = document_corners(view, document_size);
  // Starting from a corner, not from zeros, keeps (0, 0) out of the box of a page scrolled away
  // from it.
  ScreenRect box{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    box.min = {nan_min(box.min.x, c.x), nan_min(box.min.y, c.y)};
    box.max = {nan_max(box.max.x, c.x), nan_max(box.max.y, c.y)};
  }
  return box;
}

void zoom_view_about(CanvasView& view, Vec2 canvas_min, Vec2 anchor, float factor) {
  // Written as a negated test so that NaN is refused too.
  if (!(factor > 0.0f) || !std::isfinite(factor)) return;
  const float zoom = std::clamp(factor * view.zoom, kMinZoom, kMaxZoom);
  // At a limit the formula would give back the same pan up to a rounding
  // step; the view must not creep.
  if (zoom == view.zoom) return;
  const Vec2 origin = canvas_min + view.pan;
  // The anchor's offset from the origin at zoom 1, still rotated. With canvas_min and pan at 0,
  // zoom 1, anchor (100, 50) and factor 2, d is (100, 50) and the new pan (100 - 200, 50 - 100) =
  // (-100, -50).
  const Vec2 d = {(anchor.x - origin.x) / view.zoom, (anchor.y - origin.y) / view.zoom};
  const Vec2 p = anchor - canvas_min;
  view.pan = {p.x - zoom * d.x, p.y - zoom * d.y};
  view.zoom = zoom;
}

void apply_scroll_and_zoom(CanvasView& view, Vec2 canvas_min, Vec2 scroll_delta, float zoom_factor,
                           std::optional<Vec2> hover_pos) {
  if (scroll_delta != Vec2{}) view.pan = view.pan + scroll_delta;
  // The zoom uses the pan that already carries this frame's scroll.
  if (zoom_factor != 1.0f && hover_pos) zoom_view_about(view, canvas_min, *hover_pos, zoom_factor);
}

}  // namespace morv
