/*
 * Reads and writes Settings as JSON, along with the brush presets, style presets, export profiles
 * and shortcut map inside them. Reading goes through tables: a deserialize function calls the
 * matching read function, which hands its table to read_record, and the table's lambdas call the
 * list, map and scalar readers for nested values. Writing does not use these tables, whose write
 * column stays null; the write functions spell out the keys by hand, so a field added to a table
 * also needs its counterpart there. Keys absent from a settings object keep the defaults that the
 * value held before reading.
 */
#include "format/settings_json.hpp"

#include <optional>

#include "format/record_reader.hpp"
#include "format/stroke_json.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

// A list field replaces its default as a whole: a stored list is never merged
// with the default groups.
template <class T, class Read>
bool read_whole_list(JsonReader& r, std::vector<T>& out, Read&& read) {
  // Clearing happens before the array is opened, so a value of the wrong type also leaves the list
  // empty instead of holding defaults; read_list clears only once its "[" was accepted.
  out.clear();
  return read_list(r, out, read);
}

// null resets the text to none. Otherwise a string is put in place first and then filled by
// read_text, so after a failed read the optional may still hold a value, which the caller drops.
bool read_optional_text(JsonReader& r, std::optional<std::string>& out) {
  return read_optional(r, out, read_text);
}

// Entry order is part of the format, because the array form has no keys: ["Pen", 4, 0.8, 0, 1]
// gives width 4, hardness 0.8, stabilization 0 and pressure_strength 1. Swapping two entries would
// keep objects readable but change what stored arrays mean.
constexpr Field<BrushPreset> kBrushPresetFields[] = {
    {"name", Need::Required, [](JsonReader& r, BrushPreset& p) { return read_text(r, p.name); }},
    {"width", Need::Required, [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.width); }},
    {"hardness", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.hardness); }},
    {"stabilization", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.stabilization); }},
    {"pressure_strength", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.pressure_strength); }},
};
constexpr RecordKind<BrushPreset> kBrushPreset{"struct BrushPreset", kBrushPresetFields};

// An object may leave "gradient" out, but the array form needs a fifth element, null if there is
// no gradient: an array ending after "fill" fails with invalid length 4.
constexpr Field<StylePreset> kStylePresetFields[] = {
    {"name", Need::Required, [](JsonReader& r, StylePreset& p) { return read_text(r, p.name); }},
    {"color", Need::Required, [](JsonReader& r, StylePreset& p) { return read_rgba(r, p.color); }},
    {"width", Need::Required, [](JsonReader& r, StylePreset& p) { return r.read_f32(p.width); }},
    {"fill", Need::Required, [](JsonReader& r, StylePreset& p) { return r.read_bool(p.fill); }},
    {"gradient", Need::Optional,
     [](JsonReader& r, StylePreset& p) { return read_optional_gradient(r, p.gradient); }},
};
constexpr RecordKind<StylePreset> kStylePreset{"struct StylePreset", kStylePresetFields};

// With several keys absent from an object, the error names the first one in table order, whatever
// the order in the text. "custom_width" is kept as text, so its content is not parsed as a number
// here.
constexpr Field<ExportProfile> kExportProfileFields[] = {
    {"name", Need::Required, [](JsonReader& r, ExportProfile& p) { return read_text(r, p.name); }},
    {"format", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_export_format(r, p.format); }},
    {"jpeg_quality", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_u8(r, p.jpeg_quality); }},
    {"scale_half", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_half); }},
    {"scale_1", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_1); }},
    {"scale_2", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_2); }},
    {"scale_3", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_3); }},
    {"custom_enabled", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.custom_enabled); }},
    {"custom_width", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_text(r, p.custom_width); }},
};
constexpr RecordKind<ExportProfile> kExportProfile{"struct ExportProfile", kExportProfileFields};

// "lang" is optional in the strict sense: it may be null or left out of an
// object, but an array form must hold it. Every other key may be cut off.
constexpr Field<Settings> kSettingsFields[] = {
    {"lang", Need::Optional,
     [](JsonReader& r, Settings& s) { return read_optional_text(r, s.lang); }},
    {"palette", Need::Default,
     [](JsonReader& r, Settings& s) { return read_whole_list(r, s.palette, read_rgb); }},
    {"shortcuts", Need::Default,
     [](JsonReader& r, Settings& s) { return read_shortcut_map(r, s.shortcuts); }},
    {"style_presets", Need::Default,
     [](JsonReader& r, Settings& s) { return read_style_presets(r, s.style_presets); }},
    {"brush_presets", Need::Default,
     [](JsonReader& r, Settings& s) { return read_brush_presets(r, s.brush_presets); }},
    {"collapsed_toolbar_groups", Need::Default,
     [](JsonReader& r, Settings& s) {
       return read_whole_list(r, s.collapsed_toolbar_groups, read_text);
     }},
    {"layers_panel_width", Need::Default,
     [](JsonReader& r, Settings& s) { return r.read_f32(s.layers_panel_width); }},
    {"recent_projects", Need::Default,
     [](JsonReader& r, Settings& s) { return read_whole_list(r, s.recent_projects, read_text); }},
    {"export_profiles", Need::Default,
     [](JsonReader& r, Settings& s) { return read_export_profiles(r, s.export_profiles); }},
    {"theme", Need::Default,
     [](JsonReader& r, Settings& s) { return read_optional_text(r, s.theme); }},
};
// The shortest array form is [null]: element 0 sets lang to none, the "]" then comes at index 1,
// where only Default fields remain, and those keep their defaults. An empty array fails because
// lang cannot be cut off, while {} is accepted.
constexpr RecordKind<Settings> kSettings{"struct Settings", kSettingsFields};

// None is written as null instead of dropping the key, so a written settings object holds "lang"
// and "theme" in either case, and read_optional_text turns the null back into none.
void write_optional_text(JsonWriter& w, const std::optional<std::string>& text) {
  if (text) {
    w.string(*text);
  } else {
    w.null();
  }
}

void write_texts(JsonWriter& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const std::string& t : texts) w.string(t);
  w.end_array();
}

}  // namespace

// --- readers ------------------------------------------------------------------

bool read_brush_preset(JsonReader& r, BrushPreset& out) {
  return read_record(r, kBrushPreset, out);
}

// Each element picks its own form in read_record, so one list may mix objects and arrays. The
// first bad element fails the whole list.
bool read_brush_presets(JsonReader& r, std::vector<BrushPreset>& out) {
  return read_whole_list(r, out, read_brush_preset);
}

bool read_style_preset(JsonReader& r, StylePreset& out) {
  return read_record(r, kStylePreset, out);
}

bool read_style_presets(JsonReader& r, std::vector<StylePreset>& out) {
  return read_whole_list(r, out, read_style_preset);
}

bool read_export_profile(JsonReader& r, ExportProfile& out) {
  return read_record(r, kExportProfile, out);
}

bool read_export_profiles(JsonReader& r, std::vector<ExportProfile>& out) {
  return read_whole_list(r, out, read_export_profile);
}

// Keys are free here, so there is no table, no unknown key and no array form. A stored map
// replaces the shortcuts held before as a whole: {} leaves the map empty.
bool read_shortcut_map(JsonReader& r, ShortcutMap& out) {
  if (r.peek_value() != '{') return r.fail_invalid_type("a map");
  if (!r.enter()) return false;
  // Must come after enter() has succeeded, since the guard's destructor calls leave() and would
  // otherwise give back a level that was not taken.
  NestingGuard guard(r);
  out.clear();
  bool first = true;
  for (;;) {
    const int next = record_detail::next_member(r, first);
    if (next <= 0) return next == 0;
    std::string_view key_view;
    if (!r.read_key(key_view)) return false;
    // The view does not own its characters, so the key is copied before the reader is used again
    // for the colon and the value.
    std::string key(key_view);
    std::string value;
    if (!record_detail::member_colon(r) || !r.read_string(value)) return false;
    // The one object where a repeated key is no error: the later value wins.
    out.insert_or_assign(std::move(key), std::move(value));
  }
}

bool read_settings(JsonReader& r, Settings& out) { return read_record(r, kSettings, out); }

Result<Settings> deserialize_settings(std::string_view text) {
  return read_json_text<Settings>(text, read_settings);
}

// Reads one value at the reader's position without checking what follows it, so the caller stays
// in charge of the surrounding text. The two list versions below work the same way.
Result<BrushPreset> deserialize_brush_preset(JsonReader& r) {
  return read_value<BrushPreset>(r, read_brush_preset);
}

Result<std::vector<StylePreset>> deserialize_style_presets(JsonReader& r) {
  return read_value<std::vector<StylePreset>>(r, read_style_presets);
}

Result<std::vector<ExportProfile>> deserialize_export_profiles(JsonReader& r) {
  return read_value<std::vector<ExportProfile>>(r, read_export_profiles);
}

// Accepts a file holding either one preset or a list of them, by trying the single preset first. A
// list of objects fails that try at once, because read_record takes "[" as the array form and
// finds an object where the name text belongs. An empty array fails it too, for lack of a name,
// and then reads as an empty list.
Result<std::vector<BrushPreset>> deserialize_brush_file(std::string_view text) {
  JsonReader one(text);
  BrushPreset preset;
  // expect_end() belongs to the test: a preset followed by further text does not count as a single
  // one.
  if (read_brush_preset(one, preset) && one.expect_end()) {
    return std::vector<BrushPreset>{std::move(preset)};
  }
  // Starts over from the beginning with a fresh reader. If this fails as well, the error returned
  // is the one from the list reading; the error of the first try stays in `one` and is dropped.
  return read_json_text<std::vector<BrushPreset>>(text, read_brush_presets);
}

// --- writers ------------------------------------------------------------------

void write_brush_preset(JsonWriter& w, const BrushPreset& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("width");
  w.f32(p.width);
  w.key("hardness");
  w.f32(p.hardness);
  w.key("stabilization");
  w.f32(p.stabilization);
  w.key("pressure_strength");
  w.f32(p.pressure_strength);
  w.end_object();
}

void write_style_preset(JsonWriter& w, const StylePreset& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("color");
  write_rgba(w, p.color);
  w.key("width");
  w.f32(p.width);
  w.key("fill");
  w.boolean(p.fill);
  // No key is written before this call, unlike the fields above, so the call is responsible for
  // the "gradient" key as well as its value.
  write_gradient_field_pretty(w, p.gradient);
  w.end_object();
}

void write_export_profile(JsonWriter& w, const ExportProfile& p) {
  w.begin_object();
  w.key("name");
  w.string(p.name);
  w.key("format");
  // The remainder keeps the index inside the name table even for an enum value out of range: a
  // value equal to the table's size would be written as the first name.
  w.string(kExportFormatNames[static_cast<size_t>(p.format) % kExportFormatNames.size()]);
  w.key("jpeg_quality");
  w.u64(p.jpeg_quality);
  w.key("scale_half");
  w.boolean(p.scale_half);
  w.key("scale_1");
  w.boolean(p.scale_1);
  w.key("scale_2");
  w.boolean(p.scale_2);
  w.key("scale_3");
  w.boolean(p.scale_3);
  w.key("custom_enabled");
  w.boolean(p.custom_enabled);
  w.key("custom_width");
  w.string(p.custom_width);
  w.end_object();
}

// Keys follow the order of kSettingsFields and must be spelled as there: the reader skips unknown
// keys, so a misspelt one would be lost without an error, its field falling back to the default.
void write_settings(JsonWriter& w, const Settings& s) {
  w.begin_object();
  w.key("lang");
  write_optional_text(w, s.lang);
  w.key("palette");
  w.begin_array();
  for (const Rgb& c : s.palette) write_rgb(w, c);
  w.end_array();
  w.key("shortcuts");
  w.begin_object();
  // Entries come out in the map's own iteration order.
  for (const auto& [id, key] : s.shortcuts) {
    w.key(id);
    w.string(key);
  }
  w.end_object();
  w.key("style_presets");
  w.begin_array();
  for (const StylePreset& p : s.style_presets) write_style_preset(w, p);
  w.end_array();
  w.key("brush_presets");
  w.begin_array();
  for (const BrushPreset& p : s.brush_presets) write_brush_preset(w, p);
  w.end_array();
  w.key("collapsed_toolbar_groups");
  write_texts(w, s.collapsed_toolbar_groups);
  w.key("layers_panel_width");
  w.f32(s.layers_panel_width);
  w.key("recent_projects");
  write_texts(w, s.recent_projects);
  w.key("export_profiles");
  w.begin_array();
  for (const ExportProfile& p : s.export_profiles) write_export_profile(w, p);
  w.end_array();
  w.key("theme");
  write_optional_text(w, s.theme);
  w.end_object();
}

std::string serialize_settings(const Settings& s) {
  std::string out;
  // Only a starting capacity; the string grows past it as needed.
  out.reserve(128);
  JsonWriter w(out, Layout::Pretty);
  write_settings(w, s);
  return out;
}

}  // namespace morv
