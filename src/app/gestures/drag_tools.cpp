/*
 * Carries the shape, Measure, Gradient and Smudge tools from press to release, with their
 * unfinished state held in app.gesture between frames. A shape stays a pending stroke until the
 * release hands it to the document, and a measurement never enters the document. The gradient
 * instead edits the selected strokes while dragging and records one step from the state kept at
 * the press. Smudge changes pixels segment by segment and commits them as a raster stroke, so its
 * tiles must be saved before each segment is painted.
 */
#include "app/gestures/drag_tools.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/app.hpp"
#include "app/brush_size_range.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/gestures/raster_painting.hpp"
#include "editing/hit.hpp"
#include "editing/tile_cursor.hpp"

namespace morv {
namespace {

// Zero counts as positive, so a drag straight down still opens a square to the right instead of
// collapsing to a line.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Shift keeps Line and Arrow horizontal or vertical and the other shapes'
// boxes square, in the drag's quadrant.
Vec2 constrained_end(ShapeKind kind, Vec2 start, Vec2 q) {
  // For a box from (10, 10) to (40, -10), d is (30, -20) and the longer side 30 wins, so the end
  // becomes (40, -20). For lines a tie between the axes goes to horizontal.
  const Vec2 d = q - start;
  if (kind == ShapeKind::Line || kind == ShapeKind::Arrow) {
    return std::fabs(d.y) > std::fabs(d.x) ? Vec2{start.x, q.y} : Vec2{q.x, start.y};
  }
  const float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return {start.x + m * sign_of(d.x), start.y + m * sign_of(d.y)};
}

Stroke shape_of(const App& app, ShapeKind kind, Vec2 start, Vec2 end) {
  return build_shape_stroke(kind, start, end, app.current_color, app.brush_width, app.shape_fill,
                            app.polygon_sides);
}

// Rounding and clamping happen before the narrowing cast, which would otherwise wrap: 255.6 rounds
// to 256 and is held at 255.
uint8_t clamp_byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

Vec2 snap_point_to_grid(const App& app, Vec2 p) {
  const float g = app.grid_step;
  // Written as a negated comparison so that a NaN step is turned away along with zero and negative
  // ones.
  if (!app.snap_to_grid || !(g > 0.0f)) return p;
  // With a step of 8, 19 is 2.375 steps and goes to 16, while 20 is 2.5 steps and goes to 24.
  return {std::round(p.x / g) * g, std::round(p.y / g) * g};
}

void handle_shape_tool(App& app, const CanvasResponse& r, const FrameInput& input,
                       const ViewTransform& view, ShapeKind kind) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  std::optional<Vec2>& start = app.gesture.shape_start;
  if (r.drag_started) {
    if (p) {
      start = snap_point_to_grid(app, *p);
      app.gesture.pending_shape = shape_of(app, kind, *start, *start);
    }
  } else if (r.dragged && p) {
    if (start) {
      Vec2 end = snap_point_to_grid(app, *p);
      // The constraint follows the snapping. Start and end are both on the grid by then, so the
      // longer side is a whole number of steps and the corrected corner stays on the grid too.
      if (input.keys.shift) end = constrained_end(kind, *start, end);
      app.gesture.pending_shape = shape_of(app, kind, *start, end);
    } else {
      sample_stroke_point(app, *p, input);
    }
  }
  // Tested apart from the branches above, so movement reported in the release frame still shapes
  // the result.
  if (r.drag_stopped) {
    start.reset();
    if (app.gesture.pending_shape) {
      Stroke shape = std::move(*app.gesture.pending_shape);
      app.gesture.pending_shape.reset();
      add_stroke_element(app, std::move(shape));
    }
  }
}

void handle_measure_tool(App& app, const CanvasResponse& r, const FrameInput& input,
                         const ViewTransform& view) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  if (r.drag_started) {
    if (p) app.gesture.measurement = PointSpan{*p, *p};
  } else if (r.dragged && p && app.gesture.measurement) {
    app.gesture.measurement->end = *p;
  }
  // The release does not clear the measurement: it stays until Escape or until the next press
  // replaces it.
  if (input_escape_pressed(input)) app.gesture.measurement.reset();
}

void handle_gradient_tool(App& app, const CanvasResponse& r, const FrameInput&,
                          const ViewTransform& view) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  if (r.drag_started) {
    if (p) app.gesture.gradient_drag_start = *p;
    if (const Layer* layer = active_layer_or_none(app.document); p && layer) {
      // The state is taken at the press, before a dragged frame has changed any stroke; taken
      // later it would already hold the new gradient.
      app.gesture.gradient_drag_before = restyle_step(*layer, app.selection, RestyleKind::Gradient);
    }
  } else if (r.dragged && p && app.gesture.gradient_drag_start) {
    Layer* layer = active_layer_or_none(app.document);
    if (layer) {
      const Rgba& c = app.current_color;
      for (Stroke& stroke : layer->strokes) {
        if (!stroke.fill || !app.selection.contains(stroke.id)) continue;
        // A stroke without a gradient gets one from the current colour to white at the same alpha.
        // An existing gradient keeps its kind and stops, and just its two ends move.
        if (!stroke.gradient) {
          stroke.gradient = Gradient{app.gradient_kind,
                                     *app.gesture.gradient_drag_start,
                                     *p,
                                     {{0.0f, c}, {1.0f, Rgba{255, 255, 255, c[3]}}}};
        } else {
          stroke.gradient->from = *app.gesture.gradient_drag_start;
          stroke.gradient->to = *p;
        }
      }
      // Drops the meshes cached for the selected ids so that they are rebuilt with the moved
      // gradient.
      for (uint64_t id : app.selection) app.stroke_mesh_cache.erase(id);
    }
  }
  if (r.drag_stopped) {
    app.gesture.gradient_drag_start.reset();
    // The step's revision rebuilds the composite once, at the release.
    if (auto before = std::exchange(app.gesture.gradient_drag_before, std::nullopt)) {
      // The exchange has emptied the stored state, so one drag records at most one step, and none
      // if the press found no point or no layer.
      record_restyle(app, std::move(*before));
    }
  }
}

void smudge_segment(App& app, Vec2 a, Vec2 p) {
  const float r = dab_radius(app, app.brush_width);
  const Vec2 d = p - a;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // A 30 pixel segment with radius 10 has a spacing of 3 and so 10 steps. The minimum of 1 keeps
  // the division in `at` valid when both ends coincide.
  const int64_t steps =
      std::max<int64_t>(static_cast<int64_t>(std::ceil(length / std::max(0.3f * r, 1.0f))), 1);
  auto at = [&](int64_t k) {
    const float t = static_cast<float>(k) / static_cast<float>(steps);
    return Vec2{a.x + d.x * t, a.y + d.y * t};
  };
  // Each deposit's own square is saved, not only points one radius apart.
  save_tiles_under_dab(app, a, r, false);
  for (int64_t k = 1; k <= steps; ++k) save_tiles_under_dab(app, at(k), r, false);
  Layer* layer = paint_target_layer(app.document);
  if (!layer) return;
  TileEditor editor(layer->raster);
  const float inner = r * std::clamp(app.hardness, 0.0f, 1.0f);
  const float s = std::clamp(app.retouch_strength, 0.0f, 1.0f);
  auto rounded = [](Vec2 v) {
    return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::lround(v.x)),
                                       static_cast<int32_t>(std::lround(v.y))};
  };
  // The colour carried by the brush, starting as the pixel under a. It is a copy because each step
  // mixes into it.
  uint8_t c[4];
  {
    const auto [x, y] = rounded(a);
    std::memcpy(c, editor.read(x, y), 4);
  }
  for (int64_t k = 1; k <= steps; ++k) {
    // The pick comes from the previous deposit's centre, after that deposit was painted, which is
    // how colour is dragged along. In the first step this is the starting pixel itself, so the
    // carried colour does not change.
    const auto [px, py] = rounded(at(k - 1));
    const uint8_t* pick = editor.read(px, py);
    for (int i = 0; i < 4; ++i) c[i] = static_cast<uint8_t>((c[i] + pick[i]) / 2);
    const Vec2 q = at(k);
    // The carried alpha scales the deposit. A fully transparent carry paints nothing in this step,
    // but the loop goes on and may pick up colour later.
    const double t0 = c[3] / 255.0;
    if (t0 <= 0.0) continue;
    const int32_t y0 = static_cast<int32_t>(std::floor(q.y - r));
    const int32_t y1 = static_cast<int32_t>(std::ceil(q.y + r));
    const int32_t x0 = static_cast<int32_t>(std::floor(q.x - r));
    const int32_t x1 = static_cast<int32_t>(std::ceil(q.x + r));
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const float dx = x + 0.5f - q.x;
        const float dy = y + 0.5f - q.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist > r) continue;
        // Full weight inside the hard core, then a linear fall to zero at the rim: with radius 10
        // and hardness 0.5, a distance of 7.5 gives 0.5. Testing r <= inner first avoids dividing
        // by zero at full hardness.
        float w = (r <= inner || dist <= inner) ? 1.0f : 1.0f - (dist - inner) / (r - inner);
        w *= s;
        if (w <= 0.0f) continue;
        const double t = std::min(w, 1.0f) * t0;
        const uint8_t* dst = editor.read(x, y);
        uint8_t out[4];
        for (int i = 0; i < 3; ++i) out[i] = clamp_byte(dst[i] * (1.0 - t) + c[i] * t);
        // Alpha moves towards opaque by t and does not fall: a transparent pixel with t = 0.5 ends
        // at 127.5, rounded to 128.
        out[3] = clamp_byte((dst[3] / 255.0 * (1.0 - t) + t) * 255.0);
        // Unchanged pixels are not written: no tile is created or cloned
        // for nothing.
        if (std::memcmp(out, dst, 4) != 0) std::memcpy(editor.write(x, y), out, 4);
      }
    }
  }
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
}

void handle_smudge_tool(App& app, const CanvasResponse& r, const FrameInput&,
                        const ViewTransform& view) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  const float radius = dab_radius(app, app.brush_width);
  if (r.dragged) {
    if (r.drag_started && prepare_pixel_press(app, p, PixelPress::ReadsLayer)) return;
    if (app.gesture.pixel_press_refused || !p) return;
    if (r.drag_started || !app.gesture.last_dab_point) {
      begin_raster_stroke(app, Tool::Smudge, PaintKind::Smudge);
      // The press paints nothing, since smearing needs a second point; it saves the tiles and sets
      // where the first segment starts.
      save_tiles_under_dab(app, *p, radius, false);
    } else {
      smudge_segment(app, *app.gesture.last_dab_point, *p);
    }
    app.gesture.last_dab_point = *p;
    return;
  }
  if (app.gesture.last_dab_point || r.drag_stopped) commit_raster_stroke(app);
}

void select_under_pointer_on_context_click(App& app, const CanvasResponse& r,
                                           const ViewTransform& view) {
  if (app.tool != Tool::Select || !(r.long_touched || r.secondary_clicked)) return;
  const std::optional<Vec2>& screen = r.interact_pos ? r.interact_pos : r.hover_pos;
  if (!screen) return;
  const std::optional<uint64_t> hit =
      hit_test_active_layer(app.document, view.screen_to_doc(*screen));
  // A hit on an element that is already selected keeps the whole selection, so a context click
  // does not reduce several elements to one. A click that hits nothing leaves the selection alone
  // as well.
  if (!hit || app.selection.contains(*hit)) return;
  app.selection.clear();
  app.selection.insert(*hit);
}

}  // namespace morv
