/*
 * Reads and writes strokes with their points and anchors as JSON, driven by one table per record.
 * Each table entry pairs a reader with a writer, so read_record and write_record share the same
 * keys and order. Records nest through the lambdas: the stroke table calls read_stroke_points,
 * which runs read_list over the point table, and write_points mirrors that. The deserialize
 * functions wrap these readers into a Result for a caller that already has a JsonReader.
 */
#include "format/stroke_json.hpp"

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {

namespace {

// The lambdas capture nothing, which is what lets them convert to the plain function pointers in
// Field. In array form a point is [[1, 2], 3]: pos (1, 2), then width 3.
constexpr Field<StrokePoint> kStrokePointFields[] = {
    {"pos", Need::Required, [](JsonReader& r, StrokePoint& p) { return read_vec2(r, p.pos); },
     [](JsonWriter& w, const StrokePoint& p) { write_vec2(w, p.pos); }},
    {"width", Need::Required, [](JsonReader& r, StrokePoint& p) { return r.read_f32(p.width); },
     [](JsonWriter& w, const StrokePoint& p) { w.f32(p.width); }},
};
constexpr RecordKind<StrokePoint> kStrokePoint{"struct StrokePoint", kStrokePointFields};

constexpr Field<Anchor> kAnchorFields[] = {
    {"pos", Need::Required, [](JsonReader& r, Anchor& a) { return read_vec2(r, a.pos); },
     [](JsonWriter& w, const Anchor& a) { write_vec2(w, a.pos); }},
    {"h_in", Need::Required, [](JsonReader& r, Anchor& a) { return read_vec2(r, a.h_in); },
     [](JsonWriter& w, const Anchor& a) { write_vec2(w, a.h_in); }},
    {"h_out", Need::Required, [](JsonReader& r, Anchor& a) { return read_vec2(r, a.h_out); },
     [](JsonWriter& w, const Anchor& a) { write_vec2(w, a.h_out); }},
};
constexpr RecordKind<Anchor> kAnchor{"struct Anchor", kAnchorFields};

void write_points(JsonWriter& w, const std::vector<StrokePoint>& points) {
  w.begin_array();
  for (const StrokePoint& p : points) write_record(w, kStrokePoint, p);
  w.end_array();
}

// The first five fields are required and the rest may be cut off, so an array of five elements
// reads as a stroke while one of four fails with invalid length 4. A new field has to go at the
// end with Need::Default, or strokes stored earlier as arrays stop reading or shift their values.
constexpr Field<Stroke> kStrokeFields[] = {
    {"id", Need::Required, [](JsonReader& r, Stroke& s) { return read_u64(r, s.id); },
     [](JsonWriter& w, const Stroke& s) { w.u64(s.id); }},
    {"points", Need::Required,
     [](JsonReader& r, Stroke& s) { return read_stroke_points(r, s.points); },
     [](JsonWriter& w, const Stroke& s) { write_points(w, s.points); }},
    {"color", Need::Required, [](JsonReader& r, Stroke& s) { return read_rgba(r, s.color); },
     [](JsonWriter& w, const Stroke& s) { write_rgba(w, s.color); }},
    {"base_width", Need::Required,
     [](JsonReader& r, Stroke& s) { return r.read_f32(s.base_width); },
     [](JsonWriter& w, const Stroke& s) { w.f32(s.base_width); }},
    {"tool", Need::Required, [](JsonReader& r, Stroke& s) { return read_stroke_tool(r, s.tool); },
     [](JsonWriter& w, const Stroke& s) {
       // The remainder keeps the lookup inside the name table whatever number the enum holds.
       w.string(kStrokeToolNames[static_cast<size_t>(s.tool) % kStrokeToolNames.size()]);
     }},
    {"fill", Need::Default, [](JsonReader& r, Stroke& s) { return r.read_bool(s.fill); },
     [](JsonWriter& w, const Stroke& s) { w.boolean(s.fill); }},
    {"z", Need::Default, [](JsonReader& r, Stroke& s) { return r.read_f64(s.z); },
     [](JsonWriter& w, const Stroke& s) { w.f64(s.z); }},
    {"gradient", Need::Default,
     [](JsonReader& r, Stroke& s) { return read_optional_gradient(r, s.gradient); },
     [](JsonWriter& w, const Stroke& s) {
       // The return keeps the null below from being written as a second value after the key.
       // Absence is written as null because write_record has already put out "gradient".
       if (s.gradient) return write_gradient(w, *s.gradient);
       w.null();
     }},
    {"anchors", Need::Default, [](JsonReader& r, Stroke& s) { return read_pen_path(r, s.anchors); },
     [](JsonWriter& w, const Stroke& s) { write_pen_path(w, s.anchors); }},
    {"smooth", Need::Default, [](JsonReader& r, Stroke& s) { return r.read_bool(s.smooth); },
     [](JsonWriter& w, const Stroke& s) { w.boolean(s.smooth); }},
};
constexpr RecordKind<Stroke> kStroke{"struct Stroke", kStrokeFields};

}  // namespace

// --- writers --------------------------------------------------------------------

void write_anchor(JsonWriter& w, const Anchor& a) { write_record(w, kAnchor, a); }

// Writes key and value together, so it must be called inside an open object and without a key()
// before it.
void write_gradient_field(JsonWriter& w, const std::optional<Gradient>& g) {
  w.key("gradient");
  if (g) return write_gradient(w, *g);
  w.null();
}

// Fields equal to their defaults are written too, since write_record does not look at Need.
void write_stroke(JsonWriter& w, const Stroke& s) { write_record(w, kStroke, s); }

void write_strokes(JsonWriter& w, const std::vector<Stroke>& strokes) {
  w.begin_array();
  for (const Stroke& s : strokes) write_stroke(w, s);
  w.end_array();
}

// --- readers --------------------------------------------------------------------

bool read_stroke(JsonReader& r, Stroke& out) { return read_record(r, kStroke, out); }
// Both this list and the points inside each stroke go through read_list, so a cancel point is
// reached at the first element of every list and again after each 4096.
bool read_strokes(JsonReader& r, std::vector<Stroke>& out) {
  return read_list(r, out, read_stroke);
}

bool read_stroke_point(JsonReader& r, StrokePoint& out) {
  return read_record(r, kStrokePoint, out);
}
bool read_stroke_points(JsonReader& r, std::vector<StrokePoint>& out) {
  return read_list(r, out, read_stroke_point);
}

bool read_anchor(JsonReader& r, Anchor& out) { return read_record(r, kAnchor, out); }
bool read_anchors(JsonReader& r, std::vector<Anchor>& out) {
  return read_list(r, out, read_anchor);
}

// The cast takes the position in kStrokeToolNames as the enum value, so the names must stand in
// enumerator order, counted from 0. On failure `out` is left as it was.
bool read_stroke_tool(JsonReader& r, StrokeTool& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kStrokeToolNames, index)) return false;
  out = static_cast<StrokeTool>(index);
  return true;
}

// Depends on kGradientKindNames matching the order of GradientKind in the same way.
bool read_gradient_kind(JsonReader& r, GradientKind& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kGradientKindNames, index)) return false;
  out = static_cast<GradientKind>(index);
  return true;
}

// The vector is built inside read_value and returned only on success, so a stroke that fails
// midway does not hand out the ones read before it.
Result<std::vector<Stroke>> deserialize_strokes(JsonReader& r) {
  return read_value<std::vector<Stroke>>(r, read_strokes);
}
Result<std::vector<StrokePoint>> deserialize_stroke_points(JsonReader& r) {
  return read_value<std::vector<StrokePoint>>(r, read_stroke_points);
}
Result<std::vector<Anchor>> deserialize_anchors(JsonReader& r) {
  return read_value<std::vector<Anchor>>(r, read_anchors);
}
Result<StrokeTool> deserialize_stroke_tool(JsonReader& r) {
  return read_value<StrokeTool>(r, read_stroke_tool);
}
Result<GradientKind> deserialize_gradient_kind(JsonReader& r) {
  return read_value<GradientKind>(r, read_gradient_kind);
}

}  // namespace morv
