/*
 * Scales, rotates, shears and moves the selected elements of the active layer. A grab stores the
 * handle with the selection's bounds, each drag recomputes the amount from those stored values,
 * and the commit turns the last amount into one history edit. A move works likewise:
 * snap_selection_drag sets the pending offset and the snap lines, and commit_selection_drag hands
 * the offset to move_selection. The drag steps leave the document's geometry alone, so amounts do
 * not build up from frame to frame.
 */
#include "app/gestures/transform_handles.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/gestures/area_selection.hpp"
#include "history/transform_edits.hpp"

namespace morv {
namespace {

// In screen units, like the two offsets and kSnapScreen, so handles keep their reach and distance
// at any zoom.
constexpr float kGrabRadius = 10.0f;
constexpr float kShearOffset = 18.0f;
constexpr float kRotateOffset = 22.0f;
constexpr float kSnapScreen = 6.0f;
constexpr float kRotationStep = 0.19634955f;  // π/16

bool near(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y) <= kGrabRadius;
}

Vec2 centre_of(const SelectionBounds& b) { return (b.min + b.max) * 0.5f; }

// The selected ids of the active layer, each kind in layer order (the
// selection itself has no order).
ElementIds selected_ids(const App& app, const Layer& layer) {
  ElementIds ids;
  for (const Stroke& s : layer.strokes) {
    if (app.selection.contains(s.id)) ids.strokes.push_back(s.id);
  }
  for (const TextItem& t : layer.texts) {
    if (app.selection.contains(t.id)) ids.texts.push_back(t.id);
  }
  for (const ImageItem& i : layer.images) {
    if (app.selection.contains(i.id)) ids.images.push_back(i.id);
  }
  return ids;
}

// A stroke's cached mesh is found by its id, which stays the same when its geometry changes, so it
// is dropped here or the old shape could still be drawn.
template <class E>
void push_geometry_edit(App& app, const ElementIds& ids, E edit) {
  for (uint64_t id : ids.strokes) app.stroke_mesh_cache.erase(id);
  app.history.push_edit(app.document, std::move(edit));
}

// The edge opposite the anchor follows the pointer: with bounds 100 to 300 and the anchor at 100,
// a pointer at 400 gives 300 / 200 = 1.5, and one at 0 gives -0.5, a mirrored selection. An extent
// of 0.001 or less is too thin to divide by and gives 1.
float scale_factor(float bmin, float bmax, float anchor, float p) {
  const float e = std::fabs(bmax - anchor) < 0.001f ? bmin - anchor : bmax - anchor;
  return std::fabs(e) > 0.001f ? (p - anchor) / e : 1.0f;
}

struct Snap {
  bool found = false;
  // What to add to the drag so that the edge lands on the line: a line at 203 and an edge at 200
  // give 3.
  float d = 0.0f;
  float v = 0.0f;
};

// The closest candidate within the threshold; a later one wins only when
// strictly closer, so ties keep the earlier candidate and edge.
void snap_axis(Snap& snap, float v, const float (&edges)[3], float threshold) {
  for (float edge : edges) {
    const float d = v - edge;
    if (std::fabs(d) <= threshold && (!snap.found || std::fabs(d) < std::fabs(snap.d))) {
      snap = {true, d, v};
    }
  }
}

}  // namespace

// The corners in the order min, top right, max, bottom left, then the rotate handle above the top
// middle. grab_transform_handle pairs corners with anchors by index, so the two orders must change
// together.
std::optional<std::array<Vec2, 5>> compute_rotation_handle(const App& app,
                                                           const ViewTransform& view) {
  const std::optional<SelectionBounds> b = compute_selection_bounds(app);
  if (!b) return std::nullopt;
  const Vec2 top = view.doc_to_screen({centre_of(*b).x, b->min.y});
  return std::array<Vec2, 5>{view.doc_to_screen(b->min), view.doc_to_screen({b->max.x, b->min.y}),
                             view.doc_to_screen(b->max), view.doc_to_screen({b->min.x, b->max.y}),
                             top + Vec2{0.0f, -kRotateOffset}};
}

// These are the shear handles: index 0 below the selection, index 1 to its right. The offset is
// added after the conversion to the screen, so zoom does not stretch it.
std::optional<std::array<Vec2, 2>> compute_scale_handles(const App& app,
                                                         const ViewTransform& view) {
  const std::optional<SelectionBounds> b = compute_selection_bounds(app);
  if (!b) return std::nullopt;
  const Vec2 c = centre_of(*b);
  return std::array<Vec2, 2>{view.doc_to_screen({c.x, b->max.y}) + Vec2{0.0f, kShearOffset},
                             view.doc_to_screen({b->max.x, c.y}) + Vec2{kShearOffset, 0.0f}};
}

bool grab_transform_handle(App& app, Vec2 pointer, const ViewTransform& view) {
  if (app.selection.empty()) return false;
  const std::optional<SelectionBounds> b = compute_selection_bounds(app);
  const auto corners = compute_rotation_handle(app, view);
  const auto shears = compute_scale_handles(app, view);
  if (!b || !corners || !shears) return false;
  const Vec2 c = centre_of(*b);
  TransformHandle handle;
  // Tested first, so where handles crowd a small selection, rotation wins over shear and shear
  // over the corners.
  if (near(pointer, (*corners)[4])) {
    const Vec2 d = pointer - view.doc_to_screen(c);
    handle = {TransformHandle::Kind::Rotate, c, std::atan2(d.y, d.x)};
  } else if (near(pointer, (*shears)[0]) || near(pointer, (*shears)[1])) {
    handle = {TransformHandle::Kind::Shear, c, 0.0f, near(pointer, (*shears)[0]),
              view.screen_to_doc(pointer)};
  } else {
    // Each anchor is the corner diagonally opposite the handle of the same index, the point that
    // stays put while scaling.
    const Vec2 anchors[4] = {b->max, {b->min.x, b->max.y}, b->min, {b->max.x, b->min.y}};
    int found = -1;
    for (int i = 0; i < 4 && found < 0; ++i) {
      if (near(pointer, (*corners)[static_cast<size_t>(i)])) found = i;
    }
    if (found < 0) return false;
    handle = {TransformHandle::Kind::Scale, anchors[found]};
  }
  const bool shear = handle.kind == TransformHandle::Kind::Shear;
  // The starting amount is neutral for its kind, so a release without a drag commits nothing.
  app.gesture.transform_drag = TransformDrag{handle, b->min, b->max,
                                     shear ? Vec2{0.0f, 0.0f} : Vec2{1.0f, 1.0f}, 0.0f};
  return true;
}

void drag_transform_handle(App& app, Vec2 pointer, const ViewTransform& view, bool shift_held) {
  if (!app.gesture.transform_drag) return;
  TransformDrag& t = *app.gesture.transform_drag;
  const TransformHandle& h = t.handle;
  const Vec2 p = view.screen_to_doc(pointer);
  switch (h.kind) {
    case TransformHandle::Kind::Scale: {
      float sx = scale_factor(t.start_min.x, t.start_max.x, h.point.x, p.x);
      float sy = scale_factor(t.start_min.y, t.start_max.y, h.point.y, p.y);
      // Both axes take the larger magnitude but keep their own sign: 1.5 and -0.5 become 1.5 and
      // -1.5.
      if (shift_held) {
        const float m = std::max(std::fabs(sx), std::fabs(sy));
        sx = sx < 0.0f ? -m : m;
        sy = sy < 0.0f ? -m : m;
      }
      t.amount = {std::clamp(sx, -20.0f, 20.0f), std::clamp(sy, -20.0f, 20.0f)};
      return;
    }
    case TransformHandle::Kind::Shear:
      if (h.bottom) {
        // The edge lies half the height from the centre, so dividing by that makes it follow the
        // pointer: 50 px on a selection 200 px high gives 0.5. The floor keeps a flat selection
        // from dividing by zero.
        const float half = std::max((t.start_max.y - t.start_min.y) / 2.0f, 0.001f);
        t.amount.x = std::clamp((p.x - h.grab.x) / half, -3.0f, 3.0f);
      } else {
        const float half = std::max((t.start_max.x - t.start_min.x) / 2.0f, 0.001f);
        t.amount.y = std::clamp((p.y - h.grab.y) / half, -3.0f, 3.0f);
      }
      return;
    case TransformHandle::Kind::Rotate: {
      const Vec2 d = pointer - view.doc_to_screen(h.point);
      // Can exceed half a turn where atan2 wraps: from 3 to -3 gives -6, the same turn as about
      // 0.28.
      float angle = std::atan2(d.y, d.x) - h.start_angle;
      // Steps of 11.25 degrees: 0.5 rad is 2.55 steps, rounded to 3, or 0.589 rad.
      if (shift_held) angle = std::round(angle / kRotationStep) * kRotationStep;
      t.angle = angle;
      return;
    }
  }
}

void commit_transform_drag(App& app) {
  if (!app.gesture.transform_drag) return;
  // A copy, because the reset destroys the original; every return below then leaves no drag
  // behind.
  const TransformDrag t = *app.gesture.transform_drag;
  app.gesture.transform_drag.reset();
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  const uint64_t layer_id = layer->id;
  ElementIds ids = selected_ids(app, *layer);
  switch (t.handle.kind) {
    case TransformHandle::Kind::Rotate:
      if (std::fabs(t.angle) < 0.001f) return;
      push_geometry_edit(app, ids,
                         RotateElements::make(app.document, layer_id, ids, t.handle.point, t.angle));
      return;
    case TransformHandle::Kind::Shear:
      if (std::fabs(t.amount.x) < 0.001f && std::fabs(t.amount.y) < 0.001f) return;
      push_geometry_edit(app, ids,
                         ShearElements::make(app.document, layer_id, ids, t.handle.point,
                                             t.amount.x, t.amount.y));
      return;
    case TransformHandle::Kind::Scale: {
      const float sx = t.amount.x, sy = t.amount.y;
      if (std::fabs(sx - 1.0f) < 0.001f && std::fabs(sy - 1.0f) < 0.001f) return;
      // A factor this near 0 would flatten the selection almost to nothing, so the whole drag is
      // dropped.
      if (std::fabs(sx) < 0.01f || std::fabs(sy) < 0.01f) return;
      push_geometry_edit(app, ids,
                         ScaleElements::make(app.document, layer_id, ids, t.handle.point, sx, sy));
      return;
    }
  }
}

void snap_selection_drag(App& app, Vec2 origin, Vec2 current) {
  const Vec2 d = current - origin;
  const std::vector<ElementRect> rects = selected_element_rects(app);
  app.gesture.snap_lines.clear();
  if (rects.empty()) {
    app.gesture.pending_move_offset = d;
    return;
  }
  float left = rects[0].x0, right = rects[0].x1, top = rects[0].y0, bottom = rects[0].y1;
  for (const ElementRect& r : rects) {
    left = std::fmin(left, r.x0);
    right = std::fmax(right, r.x1);
    top = std::fmin(top, r.y0);
    bottom = std::fmax(bottom, r.y1);
  }
  left += d.x;
  right += d.x;
  top += d.y;
  bottom += d.y;
  const float xs[3] = {left, (left + right) / 2.0f, right};
  const float ys[3] = {top, (top + bottom) / 2.0f, bottom};
  // The threshold in document units: 3 at zoom 2, 12 at zoom 0.5.
  const float t = kSnapScreen / std::max(app.view.zoom, 0.01f);

  std::vector<ElementBox> candidates;
  for (const ElementBox& b : collect_element_boxes(app)) {
    // Left in, the selected elements would pull the selection back to its own starting place.
    if (!app.selection.contains(b.id)) candidates.push_back(b);
  }
  const float w = static_cast<float>(app.document.size.width);
  const float h = static_cast<float>(app.document.size.height);
  // The page comes after the elements and the guides after it, so on a tie an element wins.
  candidates.push_back({{0.0f, 0.0f}, {w, h}, 0});
  Snap sx, sy;
  for (const ElementBox& b : candidates) {
    for (float v : {b.min.x, b.max.x, b.box_centre().x}) snap_axis(sx, v, xs, t);
    for (float v : {b.min.y, b.max.y, b.box_centre().y}) snap_axis(sy, v, ys, t);
  }
  for (const ManualGuide& g : app.document.guides) {
    if (g.vertical) snap_axis(sx, g.pos, xs, t);
  }
  for (const ManualGuide& g : app.document.guides) {
    if (!g.vertical) snap_axis(sy, g.pos, ys, t);
  }
  app.gesture.pending_move_offset = {d.x + (sx.found ? sx.d : 0.0f),
                                     d.y + (sy.found ? sy.d : 0.0f)};
  if (sx.found) app.gesture.snap_lines.push_back({SnapAxis::Vertical, sx.v});
  if (sy.found) app.gesture.snap_lines.push_back({SnapAxis::Horizontal, sy.v});
}

void commit_selection_drag(App& app) {
  const Vec2 offset = app.gesture.pending_move_offset;
  app.gesture.selection_drag.reset();
  app.gesture.pending_move_offset = Vec2{};
  app.gesture.snap_lines.clear();
  // An offset under half a document pixel on both axes is dropped; once either reaches it, the
  // offset applies whole, so (0.4, 0.6) moves by both.
  if (std::fabs(offset.x) >= 0.5f || std::fabs(offset.y) >= 0.5f) {
    move_selection(app, offset.x, offset.y);
  }
}

void move_selection(App& app, float dx, float dy) {
  if (app.selection.empty()) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  // Asked before the mesh cache and the history are touched, so a refused move leaves both as they
  // were.
  if (refuse_command_on(app, CommandId::MoveSelection, layer)) return;
  ElementIds ids = selected_ids(app, *layer);
  const uint64_t layer_id = layer->id;
  push_geometry_edit(app, ids, MoveElements{layer_id, {dx, dy}, ids});
}

}  // namespace morv
