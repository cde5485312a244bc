// Sections: selection box · pen path and edited path · crop and retouch ·
// lasso and marquee · measurement · brush ring · eraser path · the order.
#include "app/canvas/canvas_overlays.hpp"

#include <array>
#include <cmath>

#include "app/app.hpp"
#include "app/canvas/overlay_emit.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/gestures/drag_tools.hpp"
#include "app/gestures/transform_handles.hpp"
#include "base/num_format.hpp"
#include "render/ribbon.hpp"
#include "editing/pen_path.hpp"

namespace morv {
namespace {

// These sizes are in screen points. They are applied after the document points have been mapped,
// so outlines and handles keep their size at every zoom.
constexpr float kOutline = 1.5f;
constexpr float kThin = 1.0f;
constexpr float kHandleRadius = 5.0f;
constexpr float kCornerHalf = 4.5f;
constexpr float kShearHalf = 6.0f;
constexpr float kRounding = 1.0f;

// The corners go round the perimeter from min, so joining neighbours draws the four sides. Listing
// them row by row would draw crossing diagonals.
std::array<Vec2, 4> box_corners(Vec2 min, Vec2 max) {
  return {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}};
}

// Keeps the count and order of the points. Whether the result is an open or a closed line stays
// the caller's choice.
std::vector<Vec2> to_screen(const ViewTransform& view, std::span<const Vec2> doc_points) {
  std::vector<Vec2> out;
  out.reserve(doc_points.size());
  for (Vec2 p : doc_points) out.push_back(view.doc_to_screen(p));
  return out;
}

// The axis-aligned screen rectangle spanned by two mapped document points.
void outline_doc_rect(OverlayEmit& emit, const ViewTransform& view, Vec2 a, Vec2 b, Rgba color) {
  const Vec2 sa = view.doc_to_screen(a);
  const Vec2 sb = view.doc_to_screen(b);
  // A drag can run in any direction, so the smaller and larger coordinates are sorted out here,
  // after the mapping. Callers may pass the two points in either order.
  emit.rect({std::fmin(sa.x, sb.x), std::fmin(sa.y, sb.y)},
            {std::fmax(sa.x, sb.x), std::fmax(sa.y, sb.y)}, 0.0f, kOutline, color);
}

// The one selected element when it is an image item of the active layer.
const ImageItem* single_selected_image(const App& app) {
  if (app.selection.size() != 1) return nullptr;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return nullptr;
  // The selected id may belong to something other than an image. Then no item matches and the
  // result is null, just as for an empty or multiple selection.
  for (const ImageItem& item : layer->images) {
    if (app.selection.contains(item.id)) return &item;
  }
  return nullptr;
}

// --- Selection box ---

// Where the drag in progress takes a point of the selection.
Vec2 transform_preview_point(const TransformDrag& t, Vec2 p) {
  // The handle's point is the fixed point of all three transforms: p equal to it comes back
  // unchanged. Points are in document coordinates, and the caller maps the result to the screen.
  const Vec2 a = t.handle.point;
  const Vec2 f = t.amount;
  switch (t.handle.kind) {
    case TransformHandle::Kind::Scale:
      // With the fixed x at 10 and a factor of 2, a point at x = 15 goes to 20. A negative factor
      // mirrors the point to the other side.
      return {a.x + f.x * (p.x - a.x), a.y + f.y * (p.y - a.y)};
    case TransformHandle::Kind::Rotate: {
      // The angle is in radians. With y pointing down, a positive angle turns clockwise: at a
      // quarter turn an offset of (1, 0) becomes (0, 1), which is below the fixed point.
      const float c = std::cos(t.angle), s = std::sin(t.angle);
      const Vec2 d = p - a;
      return {a.x + c * d.x - s * d.y, a.y + s * d.x + c * d.y};
    }
    case TransformHandle::Kind::Shear:
      // Each axis shifts in proportion to the distance along the other, and both read the original
      // p. With f = (0.5, 0), a point 10 below the fixed point moves 5 to the right.
      return {p.x + f.x * (p.y - a.y), p.y + f.y * (p.x - a.x)};
  }
  return p;
}

void add_box_handles(const App& app, const ViewTransform& view, Vec2 min, Vec2 max,
                     OverlayEmit& emit) {
  if (const auto corners = compute_rotation_handle(app, view)) {
    // Entries 0 to 3 are the box corners and entry 4 is the rotation handle, all already in screen
    // points. Only the stem's lower end, the middle of the top edge, still has to be mapped.
    const Vec2 handle = (*corners)[4];
    emit.segment(view.doc_to_screen({(min.x + max.x) / 2.0f, min.y}), handle, kThin,
                 kSelectionBlue);
    emit.circle(handle, kHandleRadius, kOutline, kSelectionBlue, kOverlayWhite);
    for (size_t i = 0; i < 4; ++i) {
      emit.square((*corners)[i], kCornerHalf, kRounding, kOutline, kSelectionBlue, kOverlayWhite);
    }
  }
  if (const auto shears = compute_scale_handles(app, view)) {
    for (Vec2 c : *shears) {
      // A diamond whose tips lie 6 points from the centre, which tells these handles apart from
      // the square corner ones. The offsets are added in screen space, so the view does not scale
      // them.
      emit.polyline({c + Vec2{0, -kShearHalf}, c + Vec2{kShearHalf, 0}, c + Vec2{0, kShearHalf},
                     c + Vec2{-kShearHalf, 0}},
                    true, kOutline, kSelectionBlue, kOverlayWhite);
    }
  }
}

// --- Pen path and edited path ---

// An anchor's square, then each handle that lies away from it.
void add_anchor(OverlayEmit& emit, const ViewTransform& view, const Anchor& anchor, float half,
                Rgba fill, std::optional<Rgba> square_outline, float handle_radius,
                Rgba handle_outline) {
  const Vec2 at = view.doc_to_screen(anchor.pos);
  // Without an outline colour the square gets a zero outline width, and the fill colour merely
  // stands in for the unused argument.
  emit.square(at, half, kRounding, square_outline ? kThin : 0.0f, square_outline.value_or(fill),
              fill);
  for (Vec2 h : {anchor.h_in, anchor.h_out}) {
    // An anchor without handles stores its own position in h_in and h_out, as the {p, p, p} anchor
    // in add_pen_path does. Exact comparison is therefore enough to skip them.
    if (h.x == anchor.pos.x && h.y == anchor.pos.y) continue;
    const Vec2 sh = view.doc_to_screen(h);
    emit.segment(at, sh, kThin, kHandleGrey);
    emit.circle(sh, handle_radius, kThin, handle_outline, kOverlayWhite);
  }
}

}  // namespace

Rgba selection_tint() { return premultiply_in_linear_light({40, 110, 240, 28}); }

void add_selection_box(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (app.tool != Tool::Select || app.selection.empty() || app.crop_mode || app.retouch_mode) {
    return;
  }
  const std::optional<SelectionBounds> bounds = compute_selection_bounds(app);
  if (!bounds) return;
  const ViewTransform& view = frame.view;
  OverlayEmit emit(out, OverlayStep::SelectionBox, frame.canvas_rect);
  if (app.gesture.transform_drag) {
    const TransformDrag& t = *app.gesture.transform_drag;
    std::vector<Vec2> points;
    // The preview starts from the box as it was when the drag began, not from the current bounds.
    // Scale, rotation and shear keep straight lines straight, so mapping the four corners gives
    // the whole outline.
    for (Vec2 c : box_corners(t.start_min, t.start_max)) {
      points.push_back(view.doc_to_screen(transform_preview_point(t, c)));
    }
    // The polyline below is passed as open, so the first point is repeated to draw the fourth
    // side.
    points.push_back(points.front());
    emit.polyline(std::move(points), false, kOutline, kSelectionBlue);
    return;
  }
  // Both conditions are needed: a drag that has not yet moved anything still counts as resting, so
  // its handles stay visible.
  const bool moving =
      app.gesture.selection_drag.has_value() && app.gesture.pending_move_offset != Vec2{};
  const Vec2 offset = moving ? app.gesture.pending_move_offset : Vec2{};
  const auto corners = box_corners(bounds->min + offset, bounds->max + offset);
  emit.polyline(to_screen(view, corners), true, kOutline, kSelectionBlue);
  // The handles are computed from the app state without the pending offset. During a move they
  // would stay behind at the old place, so they are left out.
  if (!moving) add_box_handles(app, view, bounds->min, bounds->max, emit);
}

void add_pen_path(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (app.tool != Tool::Pen || app.gesture.pen_anchors.empty()) return;
  const ViewTransform& view = frame.view;
  OverlayEmit emit(out, OverlayStep::PenPath, intersect_rects(frame.canvas_rect, frame.document_box));
  // A copy, because the hover point is appended for the preview only and must not become a placed
  // anchor.
  std::vector<Anchor> anchors = app.gesture.pen_anchors;
  if (frame.hover_pos) {
    // Anchors are kept in document coordinates, so the screen position is converted back and
    // snapped before it joins them.
    const Vec2 p = snap_point_to_grid(app, view.screen_to_doc(*frame.hover_pos));
    anchors.push_back({p, p, p});
  }
  const std::vector<Vec2> flat = flatten_pen_path(anchors, false);
  if (flat.size() >= 2) emit.polyline(to_screen(view, flat), false, kOutline, kSelectionBlue);
  // Runs over the placed anchors, not the extended copy, so the preview point under the pointer
  // gets no square.
  for (const Anchor& anchor : app.gesture.pen_anchors) {
    add_anchor(emit, view, anchor, 3.0f, kSelectionBlue, std::nullopt, 3.0f, kSelectionBlue);
  }
}

void add_path_edit(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (!app.gesture.path_edit) return;
  const ViewTransform& view = frame.view;
  OverlayEmit emit(out, OverlayStep::PathEdit, intersect_rects(frame.canvas_rect, frame.document_box));
  const std::vector<Vec2> flat =
      flatten_pen_path(app.gesture.path_edit->anchors, app.gesture.path_edit->closed);
  if (flat.size() >= 2) emit.polyline(to_screen(view, flat), false, kOutline, kPathOrange);
  for (const Anchor& anchor : app.gesture.path_edit->anchors) {
    add_anchor(emit, view, anchor, 3.5f, kPathOrange, kOverlayWhite, 3.5f, kPathOrange);
  }
}

// --- Crop and retouch ---

void add_crop_outline(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (!app.crop_mode) return;
  const ViewTransform& view = frame.view;
  OverlayEmit emit(out, OverlayStep::Crop, frame.canvas_rect);
  if (!app.gesture.crop_rect) {
    // Until a rectangle has been dragged, the outline is that of the whole selected image. With no
    // single image selected, nothing is drawn.
    if (const ImageItem* image = single_selected_image(app)) {
      outline_doc_rect(emit, view, image->pos, image->pos + image->size, kCropOrange);
    }
    return;
  }
  const PointSpan& r = *app.gesture.crop_rect;
  const float angle = app.crop_straighten;
  // The angle is in radians, so the threshold is about 0.006 degrees. Below it the plain rectangle
  // is drawn without any rotation.
  if (std::fabs(angle) < 0.0001f) {
    outline_doc_rect(emit, view, r.start, r.end, kCropOrange);
    return;
  }
  const Vec2 min{std::fmin(r.start.x, r.end.x), std::fmin(r.start.y, r.end.y)};
  const Vec2 max{std::fmax(r.start.x, r.end.x), std::fmax(r.start.y, r.end.y)};
  // The rotation is about the rectangle's centre, in document space before the view is applied.
  // For (0, 0) to (100, 40) the centre is (50, 20), and a quarter turn takes the corner (0, 0) to
  // (70, -30).
  const Vec2 centre = (min + max) * 0.5f;
  const float c = std::cos(angle), s = std::sin(angle);
  std::vector<Vec2> points;
  for (Vec2 p : box_corners(min, max)) {
    const Vec2 d = p - centre;
    points.push_back(view.doc_to_screen({centre.x + c * d.x - s * d.y, centre.y + s * d.x + c * d.y}));
  }
  emit.polyline(std::move(points), true, kOutline, kCropOrange);
}

void add_retouch_rect(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (!app.retouch_mode) return;
  Rgba color = kRetouchRed;
  // The early return above guarantees that the optional holds a value here.
  switch (*app.retouch_mode) {
    case RetouchMode::ObjectRemoval:
      color = kRetouchRed;
      break;
    case RetouchMode::RedEye:
      color = kRetouchMagenta;
      break;
    case RetouchMode::SkinSmoothing:
      color = kRetouchTeal;
      break;
  }
  OverlayEmit emit(out, OverlayStep::Retouch, frame.canvas_rect);
  // A dragged rectangle takes precedence over the outline of the selected image.
  if (app.gesture.retouch_rect) {
    outline_doc_rect(emit, frame.view, app.gesture.retouch_rect->start,
                     app.gesture.retouch_rect->end, color);
  } else if (const ImageItem* image = single_selected_image(app)) {
    outline_doc_rect(emit, frame.view, image->pos, image->pos + image->size, color);
  }
}

// --- Lasso and marquee ---

void add_lasso_or_marquee(const App& app, const OverlayFrame& frame, OverlayList& out) {
  const ViewTransform& view = frame.view;
  OverlayEmit emit(out, OverlayStep::LassoMarquee, frame.canvas_rect);
  // A marquee takes precedence: lasso points are looked at only when there is none.
  if (!app.gesture.marquee) {
    if (app.gesture.lasso_points.empty()) return;
    std::vector<Vec2> points = to_screen(view, app.gesture.lasso_points);
    if (app.selection_shape == SelectionShape::PolygonLasso && frame.pointer_pos) {
      // The pointer is already in screen points, so it is added after the mapping. It acts as a
      // provisional last corner that follows the mouse and gets a square like the placed ones.
      points.push_back(*frame.pointer_pos);
      for (Vec2 p : points) emit.square(p, 2.5f, kRounding, 0.0f, kAreaBlue, kAreaBlue);
    }
    if (points.size() >= 2) {
      // Copied before the vector is moved into the polyline on the next line, after which its
      // points can no longer be relied on. The faint segment then shows how the lasso would close.
      const Vec2 first = points.front(), last = points.back();
      emit.polyline(std::move(points), false, kThin, kAreaBlue);
      emit.segment(last, first, kThin, selection_tint());
    }
    return;
  }
  const Vec2 a = app.gesture.marquee->start, b = app.gesture.marquee->end;
  std::vector<Vec2> corners;
  if (app.selection_shape == SelectionShape::Ellipse) {
    const Vec2 centre = (a + b) * 0.5f;
    // The absolute values make the radii independent of the drag direction. A marquee without
    // width or height collapses to a line.
    const float rx = std::fabs(b.x - a.x) / 2.0f, ry = std::fabs(b.y - a.y) / 2.0f;
    // 48 steps of 7.5 degrees, starting at the right. Step 48 would repeat step 0, and the
    // polyline is closed anyway, so the loop stops at 47.
    for (int i = 0; i < 48; ++i) {
      const float t = static_cast<float>(i) / 48.0f * 6.2831855f;
      corners.push_back({centre.x + std::cos(t) * rx, centre.y + std::sin(t) * ry});
    }
  } else {
    // No sorting is needed: whichever way the drag ran, these four points go round the rectangle.
    // Each is mapped by itself, so the shape follows the view.
    const auto box = std::array<Vec2, 4>{a, Vec2{b.x, a.y}, b, Vec2{a.x, b.y}};
    corners.assign(box.begin(), box.end());
  }
  emit.polyline(to_screen(view, corners), true, kThin, kAreaBlue, selection_tint());
}

// --- Measurement ---

std::string measurement_text(const PointSpan& m) {
  // Measured in document pixels, so zooming does not change the reading. A span of (3, 4) has
  // length 5 and an angle of 53.1 degrees; y points down, so positive angles run clockwise from
  // the right.
  const float dx = m.end.x - m.start.x;
  const float dy = m.end.y - m.start.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float degrees = std::atan2(dy, dx) * 57.29578f;
  return format_fixed(length, 0) + " px · " + format_fixed(degrees, 1) + "°";
}

void add_measurement(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (!app.gesture.measurement) return;
  OverlayEmit emit(out, OverlayStep::Measurement, frame.canvas_rect);
  const Vec2 s = frame.view.doc_to_screen(app.gesture.measurement->start);
  const Vec2 e = frame.view.doc_to_screen(app.gesture.measurement->end);
  emit.segment(s, e, kOutline, kMeasureGreen);
  emit.circle(s, 3.0f, 0.0f, kMeasureGreen, kMeasureGreen);
  emit.circle(e, 3.0f, 0.0f, kMeasureGreen, kMeasureGreen);
  // The label sits 8 points right of and above the line's middle. Anchored by its bottom-left
  // corner, it extends away from that point.
  emit.text((s + e) * 0.5f + Vec2{8.0f, -8.0f}, TextCorner::BottomLeft, 13.0f, kMeasureGreen,
            measurement_text(*app.gesture.measurement));
}

// --- Brush ring ---

namespace {

// The diameter the ring shows for the tool, or none for tools without one.
std::optional<float> ring_size(const App& app) {
  // The shape tools share the brush width, and both erasers use the eraser size. A tool not listed
  // here gets no ring.
  switch (app.tool) {
    case Tool::Brush:
    case Tool::Pencil:
    case Tool::PixelBrush:
    case Tool::Airbrush:
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Dodge:
    case Tool::Burn:
    case Tool::SpongeSaturate:
    case Tool::SpongeDesaturate:
    case Tool::LocalBlur:
    case Tool::LocalSharpen:
    case Tool::Smudge:
      return app.brush_width;
    case Tool::Eraser:
    case Tool::PixelEraser:
      return app.eraser_size;
    default:
      return std::nullopt;
  }
}

}  // namespace

void add_brush_ring(const App& app, const OverlayFrame& frame, OverlayList& out) {
  if (!frame.hover_pos) return;
  const std::optional<float> size = ring_size(app);
  if (!size) return;
  // Half the diameter, scaled from document to screen: size 20 at zoom 0.5 gives a radius of 5
  // points.
  const float r = *size / 2.0f * frame.view.zoom;
  // Written as a negation so that a NaN radius is rejected along with rings smaller than one
  // point.
  if (!(r >= 1.0f)) return;
  OverlayEmit emit(out, OverlayStep::BrushRing, frame.canvas_rect);
  // The narrower dark ring goes over the wider light one at the same radius, so one of the two
  // stands out on both bright and dark pictures.
  emit.circle(*frame.hover_pos, r, 2.0f, kRingLight);
  emit.circle(*frame.hover_pos, r, 1.0f, kRingDark);
}

// --- Eraser path ---

void add_eraser_path(const App& app, const OverlayFrame& frame, OverlayList& out) {
  // A single point has no line to draw.
  if (app.gesture.eraser_path.size() < 2) return;
  OverlayEmit emit(out, OverlayStep::EraserPath, frame.canvas_rect);
  emit.polyline(to_screen(frame.view, app.gesture.eraser_path), false, kThin, kSelectionBlue);
}

// --- The order ---

OverlayList build_canvas_overlays(const App& app, const OverlayFrame& frame) {
  OverlayList out;
  // The calls need no conditions here, since each add function in this sequence that is defined
  // above returns without drawing when its mode or gesture is absent. The sequence fixes the order
  // of the shapes in the list.
  add_selection_box(app, frame, out);
  add_pen_path(app, frame, out);
  add_path_edit(app, frame, out);
  add_crop_outline(app, frame, out);
  add_retouch_rect(app, frame, out);
  add_lasso_or_marquee(app, frame, out);
  add_guides(app, frame, out);
  add_measurement(app, frame, out);
  add_brush_ring(app, frame, out);
  add_rulers(app, frame, out);
  // Step 11, the in-place text editor, is a text field of its own, drawn by
  // the canvas panel after these shapes (app/canvas/canvas_text_editor.hpp).
  add_eraser_path(app, frame, out);
  return out;
}

}  // namespace morv
