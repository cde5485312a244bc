// The state of the gestures held in the App: everything a drag, a click
// sequence or an in-place edit keeps between frames, in one struct, and the
// one table that says how each of its fields ends.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "app/canvas/canvas_view.hpp"
#include "app/canvas/guide_drag.hpp"
#include "app/commands/elements/selection.hpp"
#include "app/gestures/pen_edit.hpp"
#include "app/gestures/raster_paint_state.hpp"
#include "app/gestures/stroke_capture.hpp"
#include "app/gestures/text_edit.hpp"
#include "app/gestures/transform_drag.hpp"
#include "history/element_edits.hpp"
#include "model/document.hpp"

namespace morv {

// A cutout click waiting for the screen capture, with the Alt state of its frame.
struct PendingCutout {
  Vec2 screen_pos;
  bool alt = false;
  friend bool operator==(const PendingCutout&, const PendingCutout&) = default;
};

// Every field starts empty and is empty again when no gesture is held:
// end_gestures (gesture_end.hpp) leaves the whole struct at its starting
// value. Tool settings that outlast a gesture (the clone source, the crop
// and retouch modes, the brush tip) live in the App, not here. A field added
// here gets its line in for_each_gesture_field, or the build stops.
struct GestureState {
  // --- Drags that their release commits ---
  StrokeCapture stroke_capture;         // held while it has a stroke
  std::optional<Stroke> pending_shape;  // the shape being dragged out
  // Start of the pixel shape drag in progress (after grid snapping).
  std::optional<Vec2> shape_start;
  std::optional<TransformDrag> transform_drag;
  std::optional<Vec2> selection_drag;
  std::unordered_set<uint64_t> eraser_marks;
  std::vector<Vec2> eraser_path;  // the Partial eraser's drag, one point a frame
  std::optional<PointSpan> crop_rect;
  std::optional<PointSpan> retouch_rect;
  std::optional<Vec2> gradient_drag_start;
  // The selected elements as the gradient drag found them, recorded with
  // their new gradients as one step at the release.
  std::optional<RestyleElements> gradient_drag_before;
  // Where the previous dab or segment of the pixel stroke in progress ended.
  std::optional<Vec2> last_dab_point;
  // Input-clock time of the Airbrush's latest dab, while it sprays.
  std::optional<double> airbrush_last_deposit;
  // The path being edited; a drag of one of its handles is committed by the
  // release, the editing itself is dropped.
  std::optional<PathEdit> path_edit;
  GuideDrag guide_drag;

  // --- Held between presses or after a release, dropped by an interruption ---
  std::vector<Anchor> pen_anchors;  // the Pen tool's path in progress, in click order
  std::vector<Vec2> lasso_points;
  std::optional<PointSpan> marquee;
  Vec2 pending_move_offset;
  std::vector<SnapLine> snap_lines;  // of the selection drag in progress
  std::optional<PointSpan> measurement;
  // clone_source minus the start of the current Clone or Healing stroke.
  std::optional<Vec2> clone_offset;
  std::optional<Vec2> pending_bucket_fill;  // screen point, served by a later frame
  std::optional<PendingCutout> pending_cutout;

  // --- Committed by their own step before anything is dropped ---
  TextEditState text_edit;
  // The pixel stroke's tiles as they were: left pending between presses.
  StrokeTiles stroke_before_tiles;

  // --- Working values of another field's gesture, never a sign of one ---
  LiveStrokeMesh live_stroke_mesh;  // frozen mesh of the stroke in progress
  // The pixel tool's press was refused (prepare_pixel_press): the frames of
  // that press paint nothing.
  bool pixel_press_refused = false;

  friend bool operator==(const GestureState&, const GestureState&) = default;
};

// How a field of GestureState ends when a gesture is interrupted.
enum class GestureEnd : uint8_t {
  Release,  // a release of the pointer commits it: one is sent while it is held
  Drop,     // dropped (or committed by its own step); held, it is a gesture in progress
  Scratch,  // reset with the rest; never held on its own
};

// One field of GestureState and how it ends, as a type: `member` points to
// the field.
template <auto Member, GestureEnd End>
struct GestureField {
  static constexpr auto member = Member;
  static constexpr GestureEnd end = End;
};

// Calls visit(GestureField<...>{}) once for each field of GestureState. The
// build checks that every field is visited exactly once (gesture_end.cpp).
template <class Visit>
constexpr void for_each_gesture_field(Visit&& visit) {
  using S = GestureState;
  using enum GestureEnd;
  visit(GestureField<&S::stroke_capture, Release>{});
  visit(GestureField<&S::pending_shape, Release>{});
  visit(GestureField<&S::shape_start, Release>{});
  visit(GestureField<&S::transform_drag, Release>{});
  visit(GestureField<&S::selection_drag, Release>{});
  visit(GestureField<&S::eraser_marks, Release>{});
  visit(GestureField<&S::eraser_path, Release>{});
  visit(GestureField<&S::crop_rect, Release>{});
  visit(GestureField<&S::retouch_rect, Release>{});
  visit(GestureField<&S::gradient_drag_start, Release>{});
  visit(GestureField<&S::gradient_drag_before, Release>{});
  visit(GestureField<&S::last_dab_point, Release>{});
  visit(GestureField<&S::airbrush_last_deposit, Release>{});
  visit(GestureField<&S::path_edit, Release>{});
  visit(GestureField<&S::guide_drag, Release>{});
  visit(GestureField<&S::pen_anchors, Drop>{});
  visit(GestureField<&S::lasso_points, Drop>{});
  visit(GestureField<&S::marquee, Drop>{});
  visit(GestureField<&S::pending_move_offset, Drop>{});
  visit(GestureField<&S::snap_lines, Drop>{});
  visit(GestureField<&S::measurement, Drop>{});
  visit(GestureField<&S::clone_offset, Drop>{});
  visit(GestureField<&S::pending_bucket_fill, Drop>{});
  visit(GestureField<&S::pending_cutout, Drop>{});
  visit(GestureField<&S::text_edit, Drop>{});
  visit(GestureField<&S::stroke_before_tiles, Drop>{});
  visit(GestureField<&S::live_stroke_mesh, Scratch>{});
  visit(GestureField<&S::pixel_press_refused, Scratch>{});
}

}  // namespace morv
