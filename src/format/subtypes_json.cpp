/*
 * Builds nested JSON values from the inside out: the colour and point functions serve the record
 * tables, the tables serve gradients, shadows, arcs and paths, and gradients in turn serve the
 * layer fills. Each table keeps the reader and the writer of a key side by side, so the two
 * directions stay in step. An absent optional value is written as null, and its reader goes
 * through read_optional. Readers report failure by returning false, which the deserialize
 * functions turn into a Result. The two functions at the end match names held in a string instead
 * of a reader.
 */
#include "format/subtypes_json.hpp"

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/stroke_json.hpp"

namespace morv {

// --- colours and points ---------------------------------------------------------

void write_rgba(JsonWriter& w, const Rgba& c) {
  // One number per channel, in the order the colour stores them; the uint8_t element type keeps
  // each within 0 to 255.
  w.begin_array();
  for (const uint8_t v : c) w.u64(v);
  w.end_array();
}

void write_rgb(JsonWriter& w, const Rgb& c) {
  w.begin_array();
  for (const uint8_t v : c) w.u64(v);
  w.end_array();
}

void write_vec2(JsonWriter& w, Vec2 v) {
  w.begin_array();
  w.f32(v.x);
  w.f32(v.y);
  w.end_array();
}

void write_ivec2(JsonWriter& w, IVec2 v) {
  w.begin_array();
  // Written as signed numbers, so a point with a negative coordinate, such as (-3, 5), keeps its
  // sign.
  w.i64(v.x);
  w.i64(v.y);
  w.end_array();
}

// --- record tables ----------------------------------------------------------------

namespace {

// A stop is stored by position, without keys: element 0 is pos and element 1 is the colour. The
// callback runs for one element at a time, and i alone decides which member it fills.
bool read_stop(JsonReader& r, GradientStop& out) {
  return read_fixed_array(r, 2, "a tuple of size 2", [&](JsonReader& rr, size_t i) {
    return i == 0 ? rr.read_f32(out.pos) : read_rgba(rr, out.color);
  });
}

// Has to mirror read_stop, with pos before the colour. A stop at 0.5 with channels 255, 0, 0, 255
// becomes [0.5, [255, 0, 0, 255]], and an empty list becomes an empty array.
void write_stops(JsonWriter& w, const std::vector<GradientStop>& stops) {
  w.begin_array();
  for (const GradientStop& stop : stops) {
    w.begin_array();
    w.f32(stop.pos);
    write_rgba(w, stop.color);
    w.end_array();
  }
  w.end_array();
}

constexpr Field<Gradient> kGradientFields[] = {
    {"kind", Need::Required,
     [](JsonReader& r, Gradient& g) { return read_gradient_kind(r, g.kind); },
     [](JsonWriter& w, const Gradient& g) {
       // The modulo keeps the lookup within the three names; a value of 3 would be written as
       // "Linear".
       w.string(kGradientKindNames[static_cast<size_t>(g.kind) % kGradientKindNames.size()]);
     }},
    {"from", Need::Required, [](JsonReader& r, Gradient& g) { return read_vec2(r, g.from); },
     [](JsonWriter& w, const Gradient& g) { write_vec2(w, g.from); }},
    {"to", Need::Required, [](JsonReader& r, Gradient& g) { return read_vec2(r, g.to); },
     [](JsonWriter& w, const Gradient& g) { write_vec2(w, g.to); }},
    {"stops", Need::Required,
     [](JsonReader& r, Gradient& g) { return read_list(r, g.stops, read_stop); },
     [](JsonWriter& w, const Gradient& g) { write_stops(w, g.stops); }},
};
constexpr RecordKind<Gradient> kGradient{"struct Gradient", kGradientFields};

constexpr Field<TextShadow> kTextShadowFields[] = {
    {"offset", Need::Required, [](JsonReader& r, TextShadow& s) { return read_vec2(r, s.offset); },
     [](JsonWriter& w, const TextShadow& s) { write_vec2(w, s.offset); }},
    {"color", Need::Required, [](JsonReader& r, TextShadow& s) { return read_rgba(r, s.color); },
     [](JsonWriter& w, const TextShadow& s) { write_rgba(w, s.color); }},
};
constexpr RecordKind<TextShadow> kTextShadow{"struct TextShadow", kTextShadowFields};

constexpr Field<TextArc> kTextArcFields[] = {
    {"radius", Need::Required, [](JsonReader& r, TextArc& a) { return r.read_f32(a.radius); },
     [](JsonWriter& w, const TextArc& a) { w.f32(a.radius); }},
    {"start_angle_deg", Need::Required,
     [](JsonReader& r, TextArc& a) { return r.read_f32(a.start_angle_deg); },
     [](JsonWriter& w, const TextArc& a) { w.f32(a.start_angle_deg); }},
    {"flip", Need::Required, [](JsonReader& r, TextArc& a) { return r.read_bool(a.flip); },
     [](JsonWriter& w, const TextArc& a) { w.boolean(a.flip); }},
};
constexpr RecordKind<TextArc> kTextArc{"struct TextArc", kTextArcFields};

constexpr Field<PenPath> kPenPathFields[] = {
    {"anchors", Need::Required,
     [](JsonReader& r, PenPath& p) { return read_anchors(r, p.anchors); },
     [](JsonWriter& w, const PenPath& p) {
       // stroke_json.hpp declares a writer for a single anchor but none for a list, so the array
       // that read_anchors expects is opened and closed here. A path without anchors gives an
       // empty array.
       w.begin_array();
       for (const Anchor& a : p.anchors) write_anchor(w, a);
       w.end_array();
     }},
    {"closed", Need::Required, [](JsonReader& r, PenPath& p) { return r.read_bool(p.closed); },
     [](JsonWriter& w, const PenPath& p) { w.boolean(p.closed); }},
};
constexpr RecordKind<PenPath> kPenPath{"struct PenPath", kPenPathFields};

// Both directions use these positions: write_layer_fill takes its keys from 0, 1 and 2, and
// read_layer_fill branches on the same numbers. Swapping two names would still compile but would
// change which fill a stored key stands for. Newtype means that the value under the key is the
// payload itself, so the member names color and gradient don't appear in the JSON.
constexpr std::array<std::string_view, 3> kFillNames{"Solid", "Linear", "Radial"};
constexpr std::array<VariantShape, 3> kFillShapes{VariantShape::Newtype, VariantShape::Newtype,
                                                  VariantShape::Newtype};

}  // namespace

// --- writers --------------------------------------------------------------------

void write_gradient(JsonWriter& w, const Gradient& g) { write_record(w, kGradient, g); }

void write_gradient_fill(JsonWriter& w, std::string_view name, const Gradient& g) {
  // The name is written as given, so it has to be one of kFillNames for read_layer_fill to take
  // the result back. It is separate from the gradient's own "kind" field, and the two are not
  // compared when writing or reading.
  w.begin_object();
  w.key(name);
  write_gradient(w, g);
  w.end_object();
}

void write_layer_fill(JsonWriter& w, const std::optional<LayerFill>& fill) {
  if (!fill) {
    w.null();
  } else if (const auto* solid = std::get_if<LayerFill::Solid>(&fill->value)) {
    w.begin_object();
    w.key(kFillNames[0]);
    write_rgba(w, solid->color);
    w.end_object();
  } else if (const auto* linear = std::get_if<LayerFill::Linear>(&fill->value)) {
    write_gradient_fill(w, kFillNames[1], linear->gradient);
  } else {
    // Reached only when the fill is neither Solid nor Linear; std::get would throw on an
    // alternative other than Radial.
    write_gradient_fill(w, kFillNames[2], std::get<LayerFill::Radial>(fill->value).gradient);
  }
}

void write_text_shadow(JsonWriter& w, const std::optional<TextShadow>& shadow) {
  // Returning the void call ends the function here, so null is written only when there is no
  // shadow. The arc and path writers below work the same way.
  if (shadow) return write_record(w, kTextShadow, *shadow);
  w.null();
}

void write_text_arc(JsonWriter& w, const std::optional<TextArc>& arc) {
  if (arc) return write_record(w, kTextArc, *arc);
  w.null();
}

void write_pen_path(JsonWriter& w, const std::optional<PenPath>& path) {
  if (path) return write_record(w, kPenPath, *path);
  w.null();
}

// --- readers --------------------------------------------------------------------

bool read_gradient(JsonReader& r, Gradient& out) { return read_record(r, kGradient, out); }

bool read_optional_gradient(JsonReader& r, std::optional<Gradient>& out) {
  return read_optional(r, out, read_gradient);
}

bool read_layer_fill(JsonReader& r, std::optional<LayerFill>& out) {
  // Two steps are nested here: read_optional deals with an absent fill, and read_data_variant with
  // the object around the payload. The inner callback sees only the value under the key.
  return read_optional(r, out, [](JsonReader& rr, LayerFill& fill) {
    return read_data_variant(rr, kFillNames, kFillShapes, [&](JsonReader& body, size_t index) {
      if (index == 0) {
        LayerFill::Solid solid;
        if (!read_rgba(body, solid.color)) return false;
        fill.value = solid;
        return true;
      }
      // Indexes 1 and 2 carry the same payload type, so the gradient is read first and the index
      // then decides which alternative wraps it. The fill is assigned only after a successful
      // read.
      Gradient g;
      if (!read_gradient(body, g)) return false;
      if (index == 1) {
        // Moved because a gradient owns a list of stops that would otherwise be copied.
        fill.value = LayerFill::Linear{std::move(g)};
      } else {
        fill.value = LayerFill::Radial{std::move(g)};
      }
      return true;
    });
  });
}

bool read_text_shadow(JsonReader& r, std::optional<TextShadow>& out) {
  return read_optional(
      r, out, [](JsonReader& rr, TextShadow& s) { return read_record(rr, kTextShadow, s); });
}

bool read_text_arc(JsonReader& r, std::optional<TextArc>& out) {
  return read_optional(r, out,
                       [](JsonReader& rr, TextArc& a) { return read_record(rr, kTextArc, a); });
}

bool read_pen_path(JsonReader& r, std::optional<PenPath>& out) {
  return read_optional(r, out,
                       [](JsonReader& rr, PenPath& p) { return read_record(rr, kPenPath, p); });
}

bool read_export_format(JsonReader& r, ExportFormat& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kExportFormatNames, index)) return false;
  // Valid only while ExportFormat numbers from 0 in the order of kExportFormatNames: "Pdf" gives
  // 4.
  out = static_cast<ExportFormat>(index);
  return true;
}

Result<Gradient> deserialize_gradient(JsonReader& r) {
  return read_value<Gradient>(r, read_gradient);
}
// The optional sits inside the Result, so an absent gradient and a failed read stay distinct for
// the caller. The same holds for fills, shadows, arcs and paths below.
Result<std::optional<Gradient>> deserialize_optional_gradient(JsonReader& r) {
  return read_value<std::optional<Gradient>>(r, read_optional_gradient);
}
Result<std::optional<LayerFill>> deserialize_layer_fill(JsonReader& r) {
  return read_value<std::optional<LayerFill>>(r, read_layer_fill);
}
Result<std::optional<TextShadow>> deserialize_text_shadow(JsonReader& r) {
  return read_value<std::optional<TextShadow>>(r, read_text_shadow);
}
Result<std::optional<TextArc>> deserialize_text_arc(JsonReader& r) {
  return read_value<std::optional<TextArc>>(r, read_text_arc);
}
Result<std::optional<PenPath>> deserialize_pen_path(JsonReader& r) {
  return read_value<std::optional<PenPath>>(r, read_pen_path);
}
Result<Rgb> deserialize_rgb(JsonReader& r) { return read_value<Rgb>(r, read_rgb); }
Result<ExportFormat> deserialize_export_format(JsonReader& r) {
  return read_value<ExportFormat>(r, read_export_format);
}

namespace {

// Scans the names in order and returns the position of the first equal one as the enumerator, so E
// has to number from 0 in table order: "Gif" gives 3, while "gif" runs through the loop and ends
// in the error. That error is built from both the rejected name and the accepted ones.
template <class E, size_t N>
Result<E> match_name(std::string_view name, const std::array<std::string_view, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return Error{json_msg::unknown_variant(name, names)};
}

}  // namespace

// The enum and its table are passed separately, and the compiler would accept a mismatched pair;
// this function and the next fix the right pairing for callers.
Result<BlendMode> match_blend_mode(std::string_view name) {
  return match_name<BlendMode>(name, kBlendModeNames);
}

Result<ExportFormat> match_export_format(std::string_view name) {
  return match_name<ExportFormat>(name, kExportFormatNames);
}

}  // namespace morv
