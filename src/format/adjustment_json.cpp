/*
 * Converts adjustments to and from JSON, tying each variant's name, shape and body reader together
 * by its index in Adjustment::Kind. Reading finds the name's index, calls the matching entry of
 * kBodyReaders and stores the value once its body has been read. Writing visits the held variant
 * and puts its body under its name. The field tables, built from member pointers at compile time,
 * serve both directions, except that Duotone is written by hand. The tables and the variant must
 * therefore keep the same order.
 */
#include "format/adjustment_json.hpp"

#include <utility>

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

using A = Adjustment;

// The names of the presets come from the model's stored names.
const std::array<std::string_view, kAdjustmentPresetCount>& preset_names() {
  // Built at the first call and shared by later ones. Slot i holds the name of enum value i, so a
  // position found in this array can be cast straight back to a preset.
  static const auto names = [] {
    std::array<std::string_view, kAdjustmentPresetCount> out{};
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = adjustment_preset_stored_name(static_cast<AdjustmentPreset>(i));
    }
    return out;
  }();
  return names;
}

// Curve points are pairs of bytes, written as integers.
bool read_curve_point(JsonReader& r, CurvePoint& out) {
  // Position 0 fills first and position 1 fills second, so [12, 200] becomes the point (12, 200).
  return read_fixed_array(r, 2, "a tuple of size 2", [&](JsonReader& rr, size_t i) {
    return read_u8(rr, i == 0 ? out.first : out.second);
  });
}

// Overload resolution picks the reader from the member's type. A field of a new type needs both a
// reader here and a writer below before member() can use it.
bool read_member_value(JsonReader& r, uint8_t& v) { return read_u8(r, v); }
bool read_member_value(JsonReader& r, float& v) { return r.read_f32(v); }
bool read_member_value(JsonReader& r, Rgb& v) { return read_rgb(r, v); }
bool read_member_value(JsonReader& r, std::vector<CurvePoint>& v) {
  return read_list(r, v, read_curve_point);
}
void write_member_value(JsonWriter& w, uint8_t v) { w.u64(v); }
void write_member_value(JsonWriter& w, float v) { w.f32(v); }
void write_member_value(JsonWriter& w, const Rgb& v) { write_rgb(w, v); }
void write_member_value(JsonWriter& w, const std::vector<CurvePoint>& points) {
  // Two points give the form [[0,0],[255,255]], and an empty curve gives an empty array.
  w.begin_array();
  for (const CurvePoint& p : points) {
    w.begin_array();
    w.u64(p.first);
    w.u64(p.second);
    w.end_array();
  }
  w.end_array();
}

// Left without a definition, so that an argument other than a pointer to a data member fails to
// compile.
template <auto M>
struct MemberOf;
// Splits the pointer's type into its class and value type, so that member() needs only the pointer
// and finds the class by itself.
template <class C, class V, V C::*M>
struct MemberOf<M> {
  using Class = C;
};

// A required field of a variant, read and written through its member pointer.
template <auto M>
constexpr Field<typename MemberOf<M>::Class> member(std::string_view key) {
  using C = typename MemberOf<M>::Class;
  // M is a template argument, so the lambdas capture nothing and each field gets its own pair of
  // functions.
  return {key, Need::Required, [](JsonReader& r, C& c) { return read_member_value(r, c.*M); },
          [](JsonWriter& w, const C& c) { write_member_value(w, c.*M); }};
}

// The record kind of each variant with named fields.
template <class T>
constexpr RecordKind<T> kVariant{};

// Names the table after the variant, which is how MORV_VARIANT_KIND finds it again. The strings in
// the tables are the JSON keys: renaming a C++ member leaves the format alone, while changing a
// string alters it.
#define MORV_VARIANT_FIELDS(Type) constexpr Field<A::Type> k##Type##Fields[]
MORV_VARIANT_FIELDS(Levels) = {member<&A::Levels::black>("black"),
                               member<&A::Levels::white>("white"),
                               member<&A::Levels::gamma>("gamma")};
MORV_VARIANT_FIELDS(HueSaturation) = {member<&A::HueSaturation::hue>("hue"),
                                      member<&A::HueSaturation::sat>("sat"),
                                      member<&A::HueSaturation::light>("light")};
MORV_VARIANT_FIELDS(Curves) = {member<&A::Curves::shadow>("shadow"), member<&A::Curves::mid>("mid"),
                               member<&A::Curves::highlight>("highlight")};
MORV_VARIANT_FIELDS(CurvesFree) = {member<&A::CurvesFree::master>("master"),
                                   member<&A::CurvesFree::r>("r"), member<&A::CurvesFree::g>("g"),
                                   member<&A::CurvesFree::b>("b")};
MORV_VARIANT_FIELDS(Distortion) = {member<&A::Distortion::amount>("amount")};
MORV_VARIANT_FIELDS(ChromaticAberration) = {member<&A::ChromaticAberration::amount>("amount")};
MORV_VARIANT_FIELDS(MotionBlur) = {member<&A::MotionBlur::angle>("angle"),
                                   member<&A::MotionBlur::distance>("distance")};
MORV_VARIANT_FIELDS(Bokeh) = {member<&A::Bokeh::radius>("radius"),
                              member<&A::Bokeh::boost>("boost")};
// Used for reading only, as write_adjustment spells out these two keys itself. A change to a key
// or a new field must be made in both places.
MORV_VARIANT_FIELDS(Duotone) = {member<&A::Duotone::shadow>("shadow"),
                                member<&A::Duotone::highlight>("highlight")};
MORV_VARIANT_FIELDS(ArcWarp) = {member<&A::ArcWarp::amount>("amount")};
MORV_VARIANT_FIELDS(Exposure) = {member<&A::Exposure::ev>("ev")};
MORV_VARIANT_FIELDS(Vibrance) = {member<&A::Vibrance::amount>("amount")};
MORV_VARIANT_FIELDS(WhiteBalance) = {member<&A::WhiteBalance::temp>("temp"),
                                     member<&A::WhiteBalance::tint>("tint")};
MORV_VARIANT_FIELDS(Denoise) = {member<&A::Denoise::strength>("strength")};
MORV_VARIANT_FIELDS(GaussianBlur) = {member<&A::GaussianBlur::radius>("radius")};
MORV_VARIANT_FIELDS(Pixelate) = {member<&A::Pixelate::block>("block")};
MORV_VARIANT_FIELDS(Halftone) = {member<&A::Halftone::cell>("cell"),
                                 member<&A::Halftone::angle>("angle")};
MORV_VARIANT_FIELDS(Wave) = {member<&A::Wave::amplitude>("amplitude"),
                             member<&A::Wave::wavelength>("wavelength")};
MORV_VARIANT_FIELDS(Sphere) = {member<&A::Sphere::amount>("amount")};
MORV_VARIANT_FIELDS(Vortex) = {member<&A::Vortex::angle>("angle")};
MORV_VARIANT_FIELDS(RadialBlur) = {member<&A::RadialBlur::amount>("amount")};
MORV_VARIANT_FIELDS(Vignette) = {member<&A::Vignette::amount>("amount")};
MORV_VARIANT_FIELDS(ChannelMixerBw) = {member<&A::ChannelMixerBw::r>("r"),
                                       member<&A::ChannelMixerBw::g>("g"),
                                       member<&A::ChannelMixerBw::b>("b")};
#undef MORV_VARIANT_FIELDS

// Specialises kVariant with the variant's field table and a description whose type name comes from
// the macro argument. These lines must stand before read_body and write_adjustment, which use the
// specialisations.
#define MORV_VARIANT_KIND(Type)                          \
  template <>                                            \
  constexpr RecordKind<A::Type> kVariant<A::Type> {      \
    "struct variant Adjustment::" #Type, k##Type##Fields \
  }
// Each variant with named fields needs its line here. Without one, the general kVariant would be
// used, which has no fields, and the code would still compile.
MORV_VARIANT_KIND(Levels);
MORV_VARIANT_KIND(HueSaturation);
MORV_VARIANT_KIND(Curves);
MORV_VARIANT_KIND(CurvesFree);
MORV_VARIANT_KIND(Distortion);
MORV_VARIANT_KIND(ChromaticAberration);
MORV_VARIANT_KIND(MotionBlur);
MORV_VARIANT_KIND(Bokeh);
MORV_VARIANT_KIND(Duotone);
MORV_VARIANT_KIND(ArcWarp);
MORV_VARIANT_KIND(Exposure);
MORV_VARIANT_KIND(Vibrance);
MORV_VARIANT_KIND(WhiteBalance);
MORV_VARIANT_KIND(Denoise);
MORV_VARIANT_KIND(GaussianBlur);
MORV_VARIANT_KIND(Pixelate);
MORV_VARIANT_KIND(Halftone);
MORV_VARIANT_KIND(Wave);
MORV_VARIANT_KIND(Sphere);
MORV_VARIANT_KIND(Vortex);
MORV_VARIANT_KIND(RadialBlur);
MORV_VARIANT_KIND(Vignette);
MORV_VARIANT_KIND(ChannelMixerBw);
#undef MORV_VARIANT_KIND

// Preset carries one unnamed value; every other variant named fields.
constexpr auto kShapes = [] {
  std::array<VariantShape, kAdjustmentKindCount> shapes{};
  shapes.fill(VariantShape::Struct);
  // Relies on Preset being the first alternative, as does the I == 0 branch in read_body.
  shapes[0] = VariantShape::Newtype;
  return shapes;
}();

// The index is fixed at compile time, so each instance knows its variant type and holds only the
// branch that fits it.
template <size_t I>
bool read_body(JsonReader& r, Adjustment& out) {
  using T = std::variant_alternative_t<I, Adjustment::Kind>;
  // The body is read into a local value, so a failed read returns before the caller's adjustment
  // is touched.
  T value{};
  if constexpr (I == 0) {
    size_t preset = 0;
    if (!read_unit_variant(r, preset_names(), preset)) return false;
    value.preset = static_cast<AdjustmentPreset>(preset);
  } else if (!read_record(r, kVariant<T>, value)) {
    return false;
  }
  // Replaces whatever alternative was held before with alternative I.
  out.value.template emplace<I>(std::move(value));
  return true;
}

using BodyReader = bool (*)(JsonReader&, Adjustment&);
// Expands the indices into a table of functions, for three kinds {&read_body<0>, &read_body<1>,
// &read_body<2>}. This lets an index known only at run time select a reader for a fixed type.
template <size_t... I>
constexpr std::array<BodyReader, sizeof...(I)> body_readers(std::index_sequence<I...>) {
  return {&read_body<I>...};
}
constexpr auto kBodyReaders = body_readers(std::make_index_sequence<kAdjustmentKindCount>{});

}  // namespace

// Writes a key and its value, so the caller must have an object open and must close it afterwards.
void write_highlight_field(JsonWriter& w, const Rgb& highlight) {
  w.key("highlight");
  write_rgb(w, highlight);
}

void write_adjustment(JsonWriter& w, const Adjustment& adjustment) {
  w.begin_object();
  // The outer object has this single key, whose value is either a preset's name or an object with
  // the variant's fields.
  w.key(kAdjustmentNames[adjustment.index()]);
  std::visit(
      [&](const auto& body) {
        using T = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<T, A::Preset>) {
          // The remainder keeps the lookup inside the array even for a value beyond the known
          // presets: one equal to kAdjustmentPresetCount is written as the first name.
          w.string(preset_names()[static_cast<size_t>(body.preset) % kAdjustmentPresetCount]);
        } else if constexpr (std::is_same_v<T, A::Duotone>) {
          // Keeps the keys and order of Duotone's field table, but writes the second through the
          // function that is also open to other callers.
          w.begin_object();
          w.key("shadow");
          write_rgb(w, body.shadow);
          write_highlight_field(w, body.highlight);
          w.end_object();
        } else {
          write_record(w, kVariant<T>, body);
        }
      },
      adjustment.value);
  w.end_object();
}

bool read_adjustment(JsonReader& r, std::optional<Adjustment>& out) {
  return read_optional(r, out, [](JsonReader& rr, Adjustment& adjustment) {
    return read_data_variant(rr, kAdjustmentNames, kShapes, [&](JsonReader& body, size_t index) {
      // The index is the name's position in kAdjustmentNames, which also selects its shape in
      // kShapes.
      return kBodyReaders[index](body, adjustment);
    });
  });
}

Result<std::optional<Adjustment>> deserialize_adjustment(JsonReader& r) {
  return read_value<std::optional<Adjustment>>(r, read_adjustment);
}

Result<size_t> match_adjustment_variant(std::string_view name) {
  for (size_t i = 0; i < kAdjustmentNames.size(); ++i) {
    // The match is exact, including case. The result is the same number that index() gives for an
    // adjustment of this kind.
    if (kAdjustmentNames[i] == name) return i;
  }
  return Error{json_msg::unknown_variant(name, kAdjustmentNames)};
}

Result<AdjustmentPreset> match_adjustment_preset(std::string_view name) {
  const auto& names = preset_names();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<AdjustmentPreset>(i);
  }
  // Reached when no name matched; the error is given both the unknown name and the accepted ones.
  return Error{json_msg::unknown_variant(name, names)};
}

}  // namespace morv
