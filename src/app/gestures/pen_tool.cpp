/*
 * Draws new Bézier paths click by click and reshapes the path of an existing stroke. While
 * drawing, anchors gather in app.gesture.pen_anchors until a click near the first one or a double
 * click hands them to commit_pen_path. Editing works on a copy of the stroke's anchors in
 * app.gesture.path_edit: begin_path_edit fills it, a drag start picks a handle, later frames move
 * it and redraw the stroke's points, and the release pushes one history step. A drag that changed
 * nothing, or that Escape interrupted, gives back the revision noted at its start.
 */
#include "app/gestures/pen_tool.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/commands/elements/element_commands.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/files/autosave.hpp"
#include "app/gestures/drag_tools.hpp"
#include "base/i18n.hpp"
#include "editing/pen_path.hpp"

namespace morv {
namespace {

float pick_radius(float zoom) { return kPenPickRadius / std::max(zoom, 0.01f); }

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The drag's first frame stands for the press: it takes the press origin,
// since a drag is recognised only some points away from it.
std::optional<Vec2> frame_doc_point(const CanvasResponse& r, const ViewTransform& view) {
  const std::optional<Vec2>& screen =
      r.drag_started && r.press_origin ? r.press_origin : r.interact_pos;
  if (!screen) return std::nullopt;
  return view.screen_to_doc(*screen);
}

// Finds the stroke again by id on each call rather than keeping a pointer, and looks only in the
// active layer. Callers must expect null: no edit is running, the stroke is gone, or another layer
// became active.
Stroke* edited_stroke(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  if (!layer || !app.gesture.path_edit) return nullptr;
  for (Stroke& s : layer->strokes) {
    if (s.id == app.gesture.path_edit->stroke_id) return &s;
  }
  return nullptr;
}

std::vector<StrokePoint> path_points(const std::vector<Anchor>& anchors, bool closed, float width) {
  std::vector<StrokePoint> points;
  for (Vec2 p : flatten_pen_path(anchors, closed)) points.push_back({p, width});
  return points;
}

void finish_path_edit(App& app) {
  app.gesture.path_edit.reset();
  app.set_status_message(tr("Édition du chemin terminée.", "Path editing finished."));
}

void move_handle(PathEdit& edit, PathHandle handle, Vec2 p) {
  if (handle.index >= edit.anchors.size()) return;
  Anchor& a = edit.anchors[handle.index];
  switch (handle.kind) {
    case PathHandleKind::InHandle:
      a.h_in = p;
      break;
    case PathHandleKind::OutHandle:
      a.h_out = p;
      break;
    case PathHandleKind::Anchor: {
      // The offset must be taken before pos is overwritten. Both handles shift by it, so the curve
      // keeps its shape around the anchor: moving the anchor from (10, 10) to (15, 10) takes a
      // handle at (12, 10) to (17, 10).
      const Vec2 d = p - a.pos;
      a.pos = p;
      a.h_in = a.h_in + d;
      a.h_out = a.h_out + d;
      break;
    }
  }
}

// The stroke shows the working anchors at once; its stored path waits for
// the release.
void show_working_path(App& app) {
  Stroke* stroke = edited_stroke(app);
  if (!stroke) return;
  stroke->points = path_points(app.gesture.path_edit->anchors, app.gesture.path_edit->closed,
                               stroke->base_width);
  app.stroke_mesh_cache.erase(stroke->id);
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

void release_path_drag(App& app) {
  PathEdit& edit = *app.gesture.path_edit;
  const bool grabbed = edit.handle.has_value();
  edit.handle.reset();
  if (!grabbed || !edit.before) return;
  // Taking the old path out leaves before empty, as handle already is, so between drags neither
  // holds anything and a second release would return early.
  const PenPath before = *std::exchange(edit.before, std::nullopt);
  Stroke* stroke = edited_stroke(app);
  if (!stroke) return;
  std::vector<StrokePoint> before_points =
      path_points(before.anchors, before.closed, stroke->base_width);
  // Both sides are flattened points at the same width, so a handle dragged away and brought back
  // to its place adds no undo step.
  if (before_points == stroke->points) {
    document_unchanged_since(app, edit.revision_before);
    return;
  }
  const Layer* layer = active_layer_or_none(app.document);
  EditPath change{layer->id, stroke->id,
                  PathState{before.anchors, before.closed, std::move(before_points)},
                  PathState{edit.anchors, edit.closed, stroke->points}};
  app.history.push_edit(app.document, std::move(change));
  app.stroke_mesh_cache.erase(edit.stroke_id);
}

// An Escape in the middle of a drag puts the stroke back as it was: its
// stored path and the history never saw the drag.
void abandon_path_drag(App& app) {
  PathEdit& edit = *app.gesture.path_edit;
  if (!edit.handle || !edit.before) return;
  Stroke* stroke = edited_stroke(app);
  if (!stroke) return;
  stroke->points = path_points(edit.before->anchors, edit.before->closed, stroke->base_width);
  app.stroke_mesh_cache.erase(stroke->id);
  mark_revision_without_edit(app, WhyNoEdit::GestureWithdrawn);
  document_unchanged_since(app, edit.revision_before);
}

}  // namespace

bool add_pen_anchor(App& app, Vec2 p) {
  p = snap_point_to_grid(app, p);
  // At least two anchors are needed, or a second click near a lone anchor would close a path of
  // one point. The test uses the snapped position, and a distance of exactly the radius does not
  // close.
  if (app.gesture.pen_anchors.size() > 1 &&
      distance(p, app.gesture.pen_anchors.front().pos) < pick_radius(app.view.zoom)) {
    commit_pen_path(app, true);
    return false;
  }
  app.gesture.pen_anchors.push_back(Anchor{p, p, p});
  return true;
}

void handle_pen_tool(App& app, const CanvasResponse& r, const ViewTransform& view) {
  const std::optional<Vec2> p = frame_doc_point(r, view);
  bool added = false;
  if ((r.drag_started || input_primary_clicked(r)) && p) {
    added = add_pen_anchor(app, *p);
  } else if (r.dragged && p && !app.gesture.pen_anchors.empty()) {
    Anchor& last = app.gesture.pen_anchors.back();
    // The pointer holds the out-handle and the in-handle mirrors it through the anchor, which
    // keeps the curve smooth there: with the anchor at (10, 10) and the pointer at (14, 12), the
    // in-handle lands on (6, 8).
    last.h_in = last.pos * 2.0f - *p;
    last.h_out = *p;
  }
  if (!(input_primary_clicked(r) && input_primary_double_clicked(r))) return;
  // The double click's second click has just added an anchor on top of the
  // first one's: it would end the path in a zero-length segment.
  std::vector<Anchor>& anchors = app.gesture.pen_anchors;
  if (added && anchors.size() >= 2 &&
      distance(anchors.back().pos, anchors[anchors.size() - 2].pos) <= pick_radius(view.zoom)) {
    anchors.pop_back();
  }
  // Anchors that all share one position have no length to draw and are dropped instead of
  // committed. With no anchors the lambda never runs, so front() is not read on an empty vector.
  const bool distinct = std::any_of(anchors.begin(), anchors.end(),
                                    [&](const Anchor& a) { return a.pos != anchors.front().pos; });
  if (anchors.size() >= 2 && distinct) {
    commit_pen_path(app, false);
  } else {
    anchors.clear();
  }
}

std::optional<PathHandle> pick_path_handle(const App& app, Vec2 p) {
  if (!app.gesture.path_edit || app.gesture.path_edit->anchors.empty()) return std::nullopt;
  const float r = pick_radius(app.view.zoom);
  std::optional<PathHandle> best;
  float best_d = 0.0f;
  auto consider = [&](Vec2 point, PathHandleKind kind, size_t i) {
    const float d = distance(point, p);
    // best_d means something only once best is set, hence the test on best first. The strict
    // comparison keeps the earlier candidate on a tie.
    if (d <= r && (!best || d < best_d)) {
      best = PathHandle{kind, i};
      best_d = d;
    }
  };
  const std::vector<Anchor>& anchors = app.gesture.path_edit->anchors;
  for (size_t i = 0; i < anchors.size(); ++i) {
    const Anchor& a = anchors[i];
    consider(a.pos, PathHandleKind::Anchor, i);
    if (a.h_in != a.pos) consider(a.h_in, PathHandleKind::InHandle, i);
    if (a.h_out != a.pos) consider(a.h_out, PathHandleKind::OutHandle, i);
  }
  return best;
}

bool begin_path_edit(App& app, uint64_t stroke_id) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return false;
  const auto it = std::find_if(layer->strokes.begin(), layer->strokes.end(),
                               [&](const Stroke& s) { return s.id == stroke_id; });
  if (it == layer->strokes.end() || !it->anchors || it->anchors->anchors.empty()) return false;
  app.gesture.path_edit = PathEdit{stroke_id, it->anchors->anchors, it->anchors->closed, {}, {}};
  app.selection.clear();
  app.selection.insert(stroke_id);
  app.set_status_message(
      tr("Édition du chemin : glisse une ancre/poignée ; Échap ou double-clic ailleurs pour "
         "terminer.",
         "Editing path: drag an anchor/handle; Esc or double-click elsewhere to finish."));
  return true;
}

void handle_path_edit(App& app, const CanvasResponse& r, const FrameInput& input,
                      const ViewTransform& view) {
  if (!app.gesture.path_edit) return;
  if (input_escape_pressed(input)) {
    // Has to come before finish_path_edit, which throws away the handle and the old path that the
    // restoration reads.
    abandon_path_drag(app);
    finish_path_edit(app);
    return;
  }
  PathEdit& edit = *app.gesture.path_edit;
  // This frame only picks; the handle moves from the next dragged frame on. A press away from the
  // handles leaves handle empty, and the rest of that drag then does nothing.
  if (r.drag_started) {
    const std::optional<Vec2> origin = frame_doc_point(r, view);
    edit.handle = origin ? pick_path_handle(app, *origin) : std::nullopt;
    if (edit.handle) {
      edit.before = PenPath{edit.anchors, edit.closed};
      edit.revision_before = app.history.revision;
    }
  } else if (r.dragged && edit.handle && r.interact_pos) {
    move_handle(edit, *edit.handle, snap_point_to_grid(app, view.screen_to_doc(*r.interact_pos)));
    show_working_path(app);
  }
  // The release clears handle, which the double-click test below needs empty. Ending the edit
  // comes last because it destroys the object that edit refers to.
  if (r.drag_stopped) release_path_drag(app);
  if (input_primary_clicked(r) && input_primary_double_clicked(r) && !edit.handle &&
      r.interact_pos && !pick_path_handle(app, view.screen_to_doc(*r.interact_pos))) {
    finish_path_edit(app);
  }
}

}  // namespace morv
