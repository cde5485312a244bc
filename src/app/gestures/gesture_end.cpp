#include "app/gestures/gesture_end.hpp"

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"

namespace morv {
namespace {

// State that only a drag sets and its release takes down.
bool drag_state_held(const App& app) {
  return app.stroke_capture.stroke || app.pending_shape || app.paint.shape_start ||
         app.transform_drag || app.selection_drag || !app.eraser_marks.empty() ||
         !app.eraser_path.empty() || app.crop_rect || app.retouch_rect ||
         app.gradient_drag_start || app.paint.last_dab_point || app.paint.airbrush_last_deposit ||
         (app.path_edit && app.path_edit->handle) || app.guide_drag.active();
}

// The frame of a pointer release, with nothing that could begin or extend a
// gesture and no position: a release needs none.
void release_drag(App& app) {
  CanvasResponse release;
  release.drag_stopped = true;
  const ViewTransform view = view_transform_of(app.view, app.canvas_rect);
  if (!run_guide_step(app, release, view)) route_canvas_pointer(app, release, FrameInput{}, view);
}

void drop_everything_left(App& app) {
  app.stroke_capture.stroke.reset();
  app.stroke_capture.last_point.reset();
  clear_live_stroke_mesh(app.live_stroke_mesh);
  app.pending_shape.reset();
  app.pen_anchors.clear();
  app.path_edit.reset();
  app.lasso_points.clear();
  app.eraser_marks.clear();
  app.eraser_path.clear();
  app.transform_drag.reset();
  app.selection_drag.reset();
  app.marquee.reset();
  app.pending_move_offset = Vec2{};
  app.snap_lines.clear();
  app.crop_rect.reset();
  app.retouch_rect.reset();
  app.gradient_drag_start.reset();
  app.measurement.reset();
  app.guide_drag = GuideDrag{};
  app.paint.clone_offset.reset();
  app.paint.shape_start.reset();
  app.pending_bucket_fill.reset();
  app.pending_cutout.reset();
}

}  // namespace

void end_gestures(App& app) {
  // First, so that the typing and a held panel value are each one step
  // before anything the drag records.
  end_text_edit(app);
  commit_direct_changes(app);
  // An area selection in progress is not finished without its release's
  // modifiers: it is dropped rather than committed in a mode nobody chose.
  app.marquee.reset();
  if (app.selection_shape != SelectionShape::PolygonLasso) app.lasso_points.clear();
  if (app.canvas_pointer.dragging() || drag_state_held(app)) release_drag(app);
  app.canvas_pointer.end_press();
  // A pixel stroke left pending between presses goes where it was painted.
  commit_raster_stroke(app);
  drop_everything_left(app);
}

bool gesture_in_progress(const App& app) {
  return drag_state_held(app) || app.text_edit.active() || !app.pen_anchors.empty() ||
         app.path_edit || !app.lasso_points.empty() || app.marquee || app.measurement ||
         !app.snap_lines.empty() || app.pending_move_offset != Vec2{} ||
         !app.paint.stroke_before_tiles.empty() || app.paint.clone_offset ||
         app.pending_bucket_fill || app.pending_cutout || app.canvas_pointer.dragging();
}

}  // namespace morv
