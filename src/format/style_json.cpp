/*
 * Converts layer styles and blend modes to and from JSON. Each kind of style has one field table
 * that pairs a reader with a writer for every key, so both directions share the same key names.
 * Writing picks the table from the alternative held in the variant; reading picks it from the
 * index of the matched name. This works only while kLayerStyleNames, kStyleShapes and the
 * alternatives of LayerStyle::value keep the same order.
 */
#include "format/style_json.hpp"

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

using DropShadow = LayerStyle::DropShadow;
using StrokeStyle = LayerStyle::Stroke;
using Glow = LayerStyle::Glow;

constexpr Field<DropShadow> kDropShadowFields[] = {
    {"color", Need::Required, [](JsonReader& r, DropShadow& s) { return read_rgba(r, s.color); },
     [](JsonWriter& w, const DropShadow& s) { write_rgba(w, s.color); }},
    {"offset", Need::Required, [](JsonReader& r, DropShadow& s) { return read_vec2(r, s.offset); },
     [](JsonWriter& w, const DropShadow& s) { write_vec2(w, s.offset); }},
    {"blur", Need::Required, [](JsonReader& r, DropShadow& s) { return r.read_f32(s.blur); },
     [](JsonWriter& w, const DropShadow& s) { w.f32(s.blur); }},
};
constexpr RecordKind<DropShadow> kDropShadow{"struct variant LayerStyle::DropShadow",
                                             kDropShadowFields};

constexpr Field<StrokeStyle> kStrokeFields[] = {
    {"color", Need::Required, [](JsonReader& r, StrokeStyle& s) { return read_rgba(r, s.color); },
     [](JsonWriter& w, const StrokeStyle& s) { write_rgba(w, s.color); }},
    {"width", Need::Required, [](JsonReader& r, StrokeStyle& s) { return r.read_f32(s.width); },
     [](JsonWriter& w, const StrokeStyle& s) { w.f32(s.width); }},
};
constexpr RecordKind<StrokeStyle> kStroke{"struct variant LayerStyle::Stroke", kStrokeFields};

constexpr Field<Glow> kGlowFields[] = {
    {"color", Need::Required, [](JsonReader& r, Glow& s) { return read_rgba(r, s.color); },
     [](JsonWriter& w, const Glow& s) { write_rgba(w, s.color); }},
    {"blur", Need::Required, [](JsonReader& r, Glow& s) { return r.read_f32(s.blur); },
     [](JsonWriter& w, const Glow& s) { w.f32(s.blur); }},
    {"inner", Need::Required, [](JsonReader& r, Glow& s) { return r.read_bool(s.inner); },
     [](JsonWriter& w, const Glow& s) { w.boolean(s.inner); }},
};
constexpr RecordKind<Glow> kGlow{"struct variant LayerStyle::Glow", kGlowFields};

// One shape per entry of kLayerStyleNames, by position. A new style needs an entry here, a name, a
// table and a case in read_layer_style, whose default branch would otherwise read it as a Glow.
constexpr std::array<VariantShape, 3> kStyleShapes{VariantShape::Struct, VariantShape::Struct,
                                                   VariantShape::Struct};

// Reads into a fresh body and assigns it only once the whole record has been read, so a failed
// read leaves the caller's style as it was.
template <class T>
bool read_style_body(JsonReader& r, const RecordKind<T>& kind, LayerStyle& out) {
  T body{};
  if (!read_record(r, kind, body)) return false;
  out.value = body;
  return true;
}

}  // namespace

void write_layer_style(JsonWriter& w, const LayerStyle& style) {
  w.begin_object();
  // The key is taken by position, so a Stroke has to be alternative 1 of the variant to be stored
  // under "Stroke".
  w.key(kLayerStyleNames[style.value.index()]);
  if (const auto* shadow = std::get_if<DropShadow>(&style.value)) {
    write_record(w, kDropShadow, *shadow);
  } else if (const auto* stroke = std::get_if<StrokeStyle>(&style.value)) {
    write_record(w, kStroke, *stroke);
  } else {
    // std::get throws std::bad_variant_access for any alternative but Glow, so a further style
    // needs its own branch above.
    write_record(w, kGlow, std::get<Glow>(style.value));
  }
  w.end_object();
}

void write_layer_styles(JsonWriter& w, const std::vector<LayerStyle>& styles) {
  w.begin_array();
  for (const LayerStyle& style : styles) write_layer_style(w, style);
  w.end_array();
}

void write_blend_mode(JsonWriter& w, BlendMode mode) {
  // The modulo keeps the index inside the twelve names: a value of 12 would be written as "Normal"
  // instead of reading past the array.
  w.string(kBlendModeNames[static_cast<size_t>(mode) % kBlendModeNames.size()]);
}

bool read_layer_style(JsonReader& r, LayerStyle& out) {
  return read_data_variant(r, kLayerStyleNames, kStyleShapes, [&](JsonReader& body, size_t index) {
    switch (index) {
      case 0:
        return read_style_body(body, kDropShadow, out);
      case 1:
        return read_style_body(body, kStroke, out);
      default:
        return read_style_body(body, kGlow, out);
    }
  });
}

bool read_layer_styles(JsonReader& r, std::vector<LayerStyle>& out) {
  return read_list(r, out, read_layer_style);
}

bool read_blend_mode(JsonReader& r, BlendMode& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kBlendModeNames, index)) return false;
  // The cast needs BlendMode to number from 0 in the order of kBlendModeNames: "Screen" gives 2.
  // On an unmatched name, out is left untouched.
  out = static_cast<BlendMode>(index);
  return true;
}

Result<std::vector<LayerStyle>> deserialize_layer_styles(JsonReader& r) {
  return read_value<std::vector<LayerStyle>>(r, read_layer_styles);
}

Result<BlendMode> deserialize_blend_mode(JsonReader& r) {
  return read_value<BlendMode>(r, read_blend_mode);
}

}  // namespace morv
