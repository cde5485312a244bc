// The freehand stroke being drawn with the pointer (Brush, Pencil, Symmetry):
// its capture with position and width smoothing, the Symmetry tool's copies,
// the commit as one undoable edit, and the live drawing of the stroke while it
// grows. Everything here takes plain input values; nothing reads the toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "model/document.hpp"
#include "platform/gui/frame_input.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// The stroke in progress. All positions are document points. The filter
// settings (smoothing and the two width factors) are rewritten at every press;
// the values here are the ones the App starts with.
struct StrokeCapture {
  // The stroke being drawn: outside the document until the release; none
  // between strokes. Its id and z stay 0 until the commit.
  std::optional<Stroke> stroke;
  std::optional<Vec2> filtered_pos;  // last smoothed pointer position
  float smoothing = 0.5f;            // weight of the newest pointer position
  std::optional<float> last_width;   // width of the last point pushed; input of the width filter
  float speed_normaliser = 2500.0f;  // document px per second at which the speed factor bottoms out
  float min_width_factor = 0.35f;    // at full force or full speed
  float max_width_factor = 1.6f;     // at no force or at rest
  float width_smoothing = 0.35f;     // weight of the newest width
  double start_time = 0.0;           // input clock at the press, seconds
  std::optional<Vec2> last_point;    // position of the last point pushed
  float last_point_time = 0.0f;      // seconds since start_time
  friend bool operator==(const StrokeCapture&, const StrokeCapture&) = default;
};

enum class SymmetryMode : uint8_t { Radial = 0, MirrorX = 1, MirrorY = 2, MirrorXY = 3 };

// The frozen part of the live stroke's mesh, in document coordinates:
// `vertices` and `indices` cover the first `meshed_points` points of the
// stroke (chunks of 64 points, consecutive chunks sharing one point). Only
// opaque strokes are frozen: the shared points would blend twice at partial
// alpha.
struct LiveStrokeMesh {
  std::vector<Vec2> vertices;
  std::vector<uint32_t> indices;  // three per triangle, into vertices
  size_t meshed_points = 0;
  friend bool operator==(const LiveStrokeMesh&, const LiveStrokeMesh&) = default;
};

void clear_live_stroke_mesh(LiveStrokeMesh& mesh);

// The force of the first touch event of the frame that carries one; `found`
// is false when none does (the force is then meaningless).
struct TouchForce {
  bool found = false;
  float force = 0.0f;
};
TouchForce input_touch_force(const FrameInput& input);

// A turn about a centre, given by the cosine and sine of its angle.
struct RotationAbout {
  Vec2 center;
  float cos_a = 1.0f;
  float sin_a = 0.0f;
};
// A reflection of x about center.x and/or of y about center.y.
struct MirrorAbout {
  Vec2 center;
  bool mirror_x = false;
  bool mirror_y = false;
};
using SymmetryTransform = std::variant<RotationAbout, MirrorAbout>;

Vec2 rotate_about_center(const RotationAbout& r, Vec2 p);
Vec2 mirror_point(const MirrorAbout& m, Vec2 p);
Vec2 apply_symmetry(const SymmetryTransform& t, Vec2 p);
// The copies the Symmetry tool makes, in order; the first is always the
// identity. Radial: max(axes, 1) turns by k·2π/N (f32) about the centre.
// Mirrors: identity, then x, y, both as the mode allows.
std::vector<SymmetryTransform> symmetry_transforms(SymmetryMode mode, uint32_t axes, Vec2 center);

// Starts a stroke at a document point, dropping whatever stroke was held.
// With a force the first point already carries the pressure width and starts
// the width filter.
void begin_stroke(StrokeCapture& capture, Vec2 point, Rgba color, float base_width, double time,
                  bool has_force, float force);

// The press of the Brush, Pencil and Symmetry tools: the filter settings from
// the App's pressure strength and stabilization, then begin_stroke with the
// current colour and width and the frame's touch force, and an empty live mesh.
void press_freehand_stroke(App& app, Vec2 doc_point, const FrameInput& input);

// One dragged frame: the position filter always advances; a point is pushed
// when it lies at least 0.5 document px from the last one, its width following
// the touch force or else the pointer speed (document px per second of the
// input clock). Nothing without a stroke in progress.
void sample_stroke_point(App& app, Vec2 doc_point, const FrameInput& input);

// The release: the stroke taken out of the capture becomes one undoable edit
// on the active layer (with the Symmetry tool, all its copies in one edit);
// a stroke without points is dropped.
void commit_freehand_stroke(App& app);

// Draws the stroke in progress over the canvas, if any: an opaque stroke from
// the frozen mesh plus a re-meshed tail of at most 65 points, a translucent one
// whole. Eraser strokes are drawn in the page colour.
void draw_live_stroke(App& app, Painter& painter, const ViewTransform& view);

}  // namespace morv
