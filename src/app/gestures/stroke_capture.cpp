/*
 * Turns a pointer drag into one brush stroke that stays outside the document until the release.
 * The press sets the filter settings and then starts the stroke, each dragged frame smooths the
 * pointer and may push a point, and the release empties the capture and records the stroke or its
 * symmetric copies. While an opaque stroke grows, drawing freezes full chunks of its mesh and
 * builds only the tail anew. The capture and the live mesh both sit in app.gesture and have to
 * describe the same stroke.
 */
#include "app/gestures/stroke_capture.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "history/element_edits.hpp"
#include "base/num.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

// Points per frozen chunk of the live mesh; the tail re-meshed every frame is
// at most this plus the point shared with the frozen part.
constexpr size_t kLiveChunkPoints = 64;
// Closer pointer samples add no point.
constexpr float kMinPointDistance = 0.5f;

// Linear between the two factors, so a harder press is wider: with factors 0.35 and 1.6, a force
// of 0.5 gives 0.975.
float width_factor_for_force(const StrokeCapture& c, float force) {
  return c.min_width_factor +
         std::clamp(force, 0.0f, 1.0f) * (c.max_width_factor - c.min_width_factor);
}

StrokeMesh ribbon_of(std::span<const StrokePoint> points) {
  const std::vector<RibbonSample> samples = smooth_ribbon_samples(points);
  return ribbon_from_samples(samples);
}

void append_mesh(LiveStrokeMesh& live, const StrokeMesh& chunk) {
  // Taken before the insert, since the chunk's indices count from 0: with 130 vertices already
  // held, its index 2 must become 132.
  const auto base = static_cast<uint32_t>(live.vertices.size());
  live.vertices.insert(live.vertices.end(), chunk.positions.begin(), chunk.positions.end());
  live.indices.reserve(live.indices.size() + chunk.indices.size());
  for (const uint32_t i : chunk.indices) live.indices.push_back(base + i);
}

// The first point of the next chunk or of the tail: the last point already
// meshed, so that the pieces join without a gap.
size_t next_piece_start(const LiveStrokeMesh& live) {
  return live.meshed_points == 0 ? 0 : live.meshed_points - 1;
}

// Needs meshed_points <= points.size(), as the unsigned subtraction would wrap otherwise;
// draw_live_stroke clears a longer mesh first. At 65 points the first 64 are frozen; at 129 the
// piece from index 63 to 127 follows, sharing point 63. At least one point stays unfrozen for the
// tail.
void freeze_full_chunks(LiveStrokeMesh& live, std::span<const StrokePoint> points) {
  while (points.size() - live.meshed_points >= kLiveChunkPoints + 1) {
    const size_t from = next_piece_start(live);
    const size_t to = live.meshed_points + kLiveChunkPoints;
    append_mesh(live, ribbon_of(points.subspan(from, to - from)));
    live.meshed_points += kLiveChunkPoints;
  }
}

void commit_symmetry_copies(App& app, const Stroke& stroke) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  const uint64_t layer_id = layer->id;
  const Vec2 center{static_cast<float>(app.document.size.width) * 0.5f,
                    static_cast<float>(app.document.size.height) * 0.5f};
  std::vector<Stroke> copies;
  for (const SymmetryTransform& t :
       symmetry_transforms(app.symmetry_mode, app.symmetry_axes, center)) {
    // Every copy, the identity one included, takes its own id and z here.
    Stroke copy = stroke;
    copy.id = app.next_element_id++;
    copy.z = app.document.next_z;
    app.document.next_z += 1.0;
    for (StrokePoint& p : copy.points) p.pos = apply_symmetry(t, p.pos);
    copies.push_back(std::move(copy));
  }
  push_recent_color(app, {stroke.color[0], stroke.color[1], stroke.color[2]});
  app.history.push_edit(app.document, AddStrokes{layer_id, std::move(copies)});
}

}  // namespace

void clear_live_stroke_mesh(LiveStrokeMesh& mesh) {
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.meshed_points = 0;
}

TouchForce input_touch_force(const FrameInput& input) {
  if (input.touch_forces.empty()) return {};
  return {true, input.touch_forces.front()};
}

Vec2 rotate_about_center(const RotationAbout& r, Vec2 p) {
  const Vec2 d = p - r.center;
  return {r.center.x + d.x * r.cos_a - d.y * r.sin_a, r.center.y + d.x * r.sin_a + d.y * r.cos_a};
}

Vec2 mirror_point(const MirrorAbout& m, Vec2 p) {
  return {m.mirror_x ? 2.0f * m.center.x - p.x : p.x, m.mirror_y ? 2.0f * m.center.y - p.y : p.y};
}

Vec2 apply_symmetry(const SymmetryTransform& t, Vec2 p) {
  if (const auto* r = std::get_if<RotationAbout>(&t)) return rotate_about_center(*r, p);
  return mirror_point(std::get<MirrorAbout>(t), p);
}

std::vector<SymmetryTransform> symmetry_transforms(SymmetryMode mode, uint32_t axes, Vec2 center) {
  std::vector<SymmetryTransform> out;
  switch (mode) {
    case SymmetryMode::Radial: {
      // Zero axes would divide by zero below, so it counts as one, the identity alone. With 4 axes
      // the turns are 0, 90, 180 and 270 degrees.
      const uint32_t n = std::max<uint32_t>(axes, 1);
      out.reserve(n);
      for (uint32_t k = 0; k < n; ++k) {
        // k·2π first, then the division: copy 0 turns by exactly 0.
        const float angle = static_cast<float>(k) * kTwoPiF / static_cast<float>(n);
        out.push_back(RotationAbout{center, std::cos(angle), std::sin(angle)});
      }
      return out;
    }
    case SymmetryMode::MirrorX:
      return {MirrorAbout{center, false, false}, MirrorAbout{center, true, false}};
    case SymmetryMode::MirrorY:
      return {MirrorAbout{center, false, false}, MirrorAbout{center, false, true}};
    case SymmetryMode::MirrorXY:
      return {MirrorAbout{center, false, false}, MirrorAbout{center, true, false},
              MirrorAbout{center, false, true}, MirrorAbout{center, true, true}};
  }
  // Reached only by a value outside the enum, which yields no transforms.
  return out;
}

void begin_stroke(StrokeCapture& capture, Vec2 point, Rgba color, float base_width, double time,
                  bool has_force, float force) {
  // Without a force this stays empty: the first point has the plain base width and the next one's
  // width enters the filter unblended.
  capture.last_width.reset();
  capture.start_time = time;
  capture.last_point_time = 0.0f;
  float w0 = base_width;
  if (has_force) {
    w0 = base_width * width_factor_for_force(capture, force);
    capture.last_width = w0;
  }
  capture.filtered_pos = point;
  capture.last_point = point;
  Stroke stroke;
  stroke.points = {StrokePoint{point, w0}};
  stroke.color = color;
  stroke.base_width = base_width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = false;
  stroke.smooth = true;
  capture.stroke = std::move(stroke);
}

void press_freehand_stroke(App& app, Vec2 doc_point, const FrameInput& input) {
  StrokeCapture& c = app.gesture.stroke_capture;
  const float s = std::clamp(app.pressure_strength, 0.0f, 1.0f);
  // Strength 0 makes both factors 1, a constant width; strength 1 spans 0.35 to 1.6 times the base
  // width. begin_stroke reads them when there is a force, so they must be set before it.
  c.min_width_factor = 1.0f - 0.65f * s;
  c.max_width_factor = 1.0f + 0.6f * s;
  const float k = std::clamp(app.stabilization, 0.0f, 1.0f);
  // Full stabilization leaves the newest position a weight of 0.05; none gives it 1, the raw
  // pointer.
  c.smoothing = std::min(std::max(1.0f - 0.95f * k, 0.01f), 1.0f);
  const TouchForce force = input_touch_force(input);
  begin_stroke(c, doc_point, app.current_color, app.brush_width, input.time, force.found,
               force.force);
  // draw_live_stroke recognises a stale mesh only by its length, so the previous stroke's mesh is
  // dropped here.
  clear_live_stroke_mesh(app.gesture.live_stroke_mesh);
}

void sample_stroke_point(App& app, Vec2 doc_point, const FrameInput& input) {
  StrokeCapture& c = app.gesture.stroke_capture;
  if (!c.stroke) return;
  const TouchForce force = input_touch_force(input);
  const auto elapsed = static_cast<float>(input.time - c.start_time);
  Vec2 p = doc_point;
  if (c.filtered_pos) p = *c.filtered_pos * (1.0f - c.smoothing) + p * c.smoothing;
  // Kept even when no point is pushed below, so that slow moves add up until they reach the
  // minimum distance.
  c.filtered_pos = p;
  const float dt = elapsed - c.last_point_time;
  if (!c.last_point) return;
  const Vec2 delta = p - *c.last_point;
  const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  if (!(d >= kMinPointDistance)) return;
  float factor = 0.0f;
  if (force.found) {
    factor = width_factor_for_force(c, force.force);
  } else {
    // Time runs from the last point pushed, not the last frame, and the floor keeps two samples at
    // the same instant from dividing by zero. 10 px in 0.008 s is 1250 px/s, half the default
    // normaliser, so factors 1.6 and 0.35 give 0.975.
    const float speed = d / std::max(dt, 0.0001f);
    const float u = std::clamp(speed / c.speed_normaliser, 0.0f, 1.0f);
    factor = c.max_width_factor + u * (c.min_width_factor - c.max_width_factor);
  }
  float w = factor * c.stroke->base_width;
  // With a weight of 0.35, a last width of 10 and a new one of 20 give 13.5.
  if (c.last_width) w = *c.last_width * (1.0f - c.width_smoothing) + w * c.width_smoothing;
  c.last_width = w;
  c.stroke->points.push_back({p, w});
  c.last_point = p;
  c.last_point_time = elapsed;
}

void commit_freehand_stroke(App& app) {
  StrokeCapture& c = app.gesture.stroke_capture;
  c.last_point.reset();
  // The capture is emptied before any return, so a second release commits nothing.
  std::optional<Stroke> stroke = std::exchange(c.stroke, std::nullopt);
  if (!stroke || stroke->points.empty()) return;
  // The tool current at the release decides, not the one at the press.
  if (app.tool == Tool::Symmetry) {
    commit_symmetry_copies(app, *stroke);
  } else {
    add_stroke_element(app, std::move(*stroke));
  }
}

void draw_live_stroke(App& app, Painter& painter, const ViewTransform& view) {
  const std::optional<Stroke>& stroke = app.gesture.stroke_capture.stroke;
  if (!stroke) return;
  if (stroke->color[3] != 255) {
    paint_stroke(painter, *stroke, view, app.document_background);
    return;
  }
  const Rgba color = stroke->tool == StrokeTool::Eraser ? app.document_background : stroke->color;
  LiveStrokeMesh& live = app.gesture.live_stroke_mesh;
  const std::span<const StrokePoint> points = stroke->points;
  // A stroke shorter than what was frozen belongs to an older press.
  if (live.meshed_points > points.size()) clear_live_stroke_mesh(live);
  freeze_full_chunks(live, points);
  push_ribbon_mesh(painter, live.vertices, live.indices, color, view);
  const size_t from = next_piece_start(live);
  const StrokeMesh tail = ribbon_of(points.subspan(from));
  push_ribbon_mesh(painter, tail, color, view);
}

}  // namespace morv
