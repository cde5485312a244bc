/*
 * Paints strokes that copy, heal or retouch pixels of the active layer's own raster. A press may
 * be refused, otherwise it begins a raster stroke; dragged frames save the tiles under their dabs,
 * change the pixels and mark a new revision, and the release commits the whole stroke. app.gesture
 * carries the clone offset, the last dab point and the refusal from frame to frame. Tiles have to
 * be saved before the dabs that change them, since the stroke keeps them as its earlier state.
 */
#include "app/gestures/clone_retouch.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/brush_size_range.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/gestures/raster_painting.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// The offset is source minus first dab and stays fixed for the stroke. With the source at (100,
// 50) and a press at (130, 70) it is (-30, -20), so a dab at (140, 75) copies from (110, 55).
Vec2 stroke_offset(const App& app) { return app.gesture.clone_offset.value_or(Vec2{}); }

float opacity_of(const App& app) { return app.current_color[3] / 255.0f; }

void clone_at(App& app, Raster& raster, Vec2 p, bool healing) {
  const float r = dab_radius(app, app.brush_width);
  if (healing) {
    heal_from_offset(raster, p, r, app.hardness, stroke_offset(app), opacity_of(app));
  } else {
    clone_from_offset(raster, p, r, app.hardness, stroke_offset(app), opacity_of(app));
  }
}

void clone_segment(App& app, Vec2 from, Vec2 to, bool healing) {
  const float r = dab_radius(app, app.brush_width);
  // Dabs sit 0.3 radius apart but at least one pixel: radius 20 gives a spacing of 6, while radius
  // 2 gives 1 instead of 0.6.
  const std::vector<Vec2> dabs = segment_points(from, to, std::max(0.3f * r, 1.0f));
  for (const Vec2& p : dabs) save_tiles_under_dab(app, p, r, false);
  Layer* layer = paint_target_layer(app.document);
  if (!layer) return;
  for (const Vec2& p : dabs) clone_at(app, layer->raster, p, healing);
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

// Relies on both enums listing the effects in the same order without gaps: a mode with value 2
// becomes Dodge's value plus 2. A new or moved effect must change in LocalEffect, PaintKind and
// Tool alike.
PaintKind retouch_kind(LocalEffect mode) {
  return static_cast<PaintKind>(static_cast<int>(mode) + static_cast<int>(PaintKind::Dodge));
}

Tool retouch_tool(LocalEffect mode) {
  return static_cast<Tool>(static_cast<int>(mode) + static_cast<int>(Tool::Dodge));
}

}  // namespace

void clone_dab(App& app, Vec2 point, bool healing) {
  save_tiles_under_dab(app, point, dab_radius(app, app.brush_width), false);
  Layer* layer = paint_target_layer(app.document);
  if (!layer) return;
  clone_at(app, layer->raster, point, healing);
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

void handle_clone_tool(App& app, const CanvasResponse& r, const FrameInput& input,
                       const ViewTransform& view, bool healing) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  // Alt ends the handling here, even on a release frame. A stroke left open that way is committed
  // on a later frame without Alt, because its last dab point is still set.
  if (input_alt_held(input)) {
    if ((r.clicked || r.drag_started) && p) {
      app.clone_source = *p;
      app.set_status(tr("Source du tampon définie (glisser pour peindre).",
                        "Stamp source set (drag to paint)."));
    }
    return;
  }
  const Tool tool = healing ? Tool::HealingBrush : Tool::CloneStamp;
  const PaintKind kind = healing ? PaintKind::HealingBrush : PaintKind::CloneStamp;
  if (r.drag_started && prepare_pixel_press(app, p, PixelPress::ReadsLayer)) return;
  // A refusal at the press holds for the rest of the drag, so later frames do not start painting
  // halfway.
  if (r.dragged && app.gesture.pixel_press_refused) return;
  if (r.drag_started) {
    begin_raster_stroke(app, tool, kind);
    if (!app.clone_source) {
      app.gesture.clone_offset.reset();
      app.set_status(
          tr("Alt+clic pour définir la source du tampon.", "Alt+click to set the stamp source."));
    } else if (p) {
      // Every stroke starts copying at the source itself.
      app.gesture.clone_offset = *app.clone_source - *p;
      clone_dab(app, *p, healing);
      app.gesture.last_dab_point = *p;
    }
    return;
  }
  if (r.dragged) {
    if (!p) return;
    if (app.gesture.last_dab_point) {
      clone_segment(app, *app.gesture.last_dab_point, *p, healing);
    } else {
      // There is no last dab when the press had no document point or no source was set. The stroke
      // is begun here only while no tile has been saved for it.
      if (app.gesture.stroke_before_tiles.empty()) begin_raster_stroke(app, tool, kind);
      clone_dab(app, *p, healing);
    }
    app.gesture.last_dab_point = *p;
    return;
  }
  if (app.gesture.last_dab_point || r.drag_stopped) commit_raster_stroke(app);
}

void handle_retouch_brush(App& app, const CanvasResponse& r, const FrameInput&,
                          const ViewTransform& view, LocalEffect mode) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  if (!r.dragged) {
    if (app.gesture.last_dab_point || r.drag_stopped) commit_raster_stroke(app);
    return;
  }
  if (r.drag_started && prepare_pixel_press(app, p, PixelPress::ReadsLayer)) return;
  if (app.gesture.pixel_press_refused || !p) return;
  const float radius = dab_radius(app, app.brush_width);
  // On a stroke's first frame both ends are the pointer position, so the segment is a single spot.
  Vec2 from = *p;
  if (r.drag_started || !app.gesture.last_dab_point) {
    begin_raster_stroke(app, retouch_tool(mode), retouch_kind(mode));
  } else {
    from = *app.gesture.last_dab_point;
  }
  // The centres come from the same ends and radius that retouch_segment receives, and their tiles
  // are saved before it runs.
  for (const Vec2& c : retouch_dab_centres(from, *p, radius)) {
    save_tiles_under_dab(app, c, radius, false);
  }
  if (Layer* layer = paint_target_layer(app.document)) {
    retouch_segment(layer->raster, from, *p, radius, app.hardness, app.retouch_strength, mode);
  }
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
  app.gesture.last_dab_point = *p;
}

}  // namespace morv
