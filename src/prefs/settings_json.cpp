/*
 * Translates settings, presets and export profiles to and from JSON by way of field tables. Each
 * row holds a key, how far it is needed, a reader and a writer, and read_record and write_record
 * work from the same table, so both directions share one list of keys. The settings table calls
 * the list readers and writers of the smaller records, which go through their own tables in turn.
 * The shortcut map has no table, because its keys are data, and is read by a loop of its own.
 * Readers report failure as false, which the deserialize functions turn into a Result.
 */
#include "prefs/settings_json.hpp"

#include <optional>

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

// Gives JsonWriter::string the shape of a free function taking writer and value, which write_list
// and write_optional are handed for their elements.
void write_text(JsonWriter& w, const std::string& text) { w.string(text); }

// Written in ascending id order (the map's order), so the file does not
// change when nothing in it did.
void write_shortcut_map(JsonWriter& w, const ShortcutMap& shortcuts) {
  w.begin_object();
  for (const auto& [id, key] : shortcuts) {
    w.key(id);
    w.string(key);
  }
  w.end_object();
}

// The keys are the stored names, and the rows stand in stored order, which an array form relies on
// because it carries no keys. Renaming or moving a row therefore changes how existing files read.
// Each row is Required, so a preset lacking one of them fails to read instead of getting a
// default.
constexpr Field<BrushPreset> kBrushPresetFields[] = {
    {"name", Need::Required, [](JsonReader& r, BrushPreset& p) { return read_text(r, p.name); },
     [](JsonWriter& w, const BrushPreset& p) { w.string(p.name); }},
    {"width", Need::Required, [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.width); },
     [](JsonWriter& w, const BrushPreset& p) { w.f32(p.width); }},
    {"hardness", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.hardness); },
     [](JsonWriter& w, const BrushPreset& p) { w.f32(p.hardness); }},
    {"stabilization", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.stabilization); },
     [](JsonWriter& w, const BrushPreset& p) { w.f32(p.stabilization); }},
    {"pressure_strength", Need::Required,
     [](JsonReader& r, BrushPreset& p) { return r.read_f32(p.pressure_strength); },
     [](JsonWriter& w, const BrushPreset& p) { w.f32(p.pressure_strength); }},
};
constexpr RecordKind<BrushPreset> kBrushPreset{"struct BrushPreset", kBrushPresetFields};

// Only gradient may be null or left out; the other rows must be there. Its writer is handed
// write_gradient, which is needed just for a preset that has a gradient.
constexpr Field<StylePreset> kStylePresetFields[] = {
    {"name", Need::Required, [](JsonReader& r, StylePreset& p) { return read_text(r, p.name); },
     [](JsonWriter& w, const StylePreset& p) { w.string(p.name); }},
    {"color", Need::Required, [](JsonReader& r, StylePreset& p) { return read_rgba(r, p.color); },
     [](JsonWriter& w, const StylePreset& p) { write_rgba(w, p.color); }},
    {"width", Need::Required, [](JsonReader& r, StylePreset& p) { return r.read_f32(p.width); },
     [](JsonWriter& w, const StylePreset& p) { w.f32(p.width); }},
    {"fill", Need::Required, [](JsonReader& r, StylePreset& p) { return r.read_bool(p.fill); },
     [](JsonWriter& w, const StylePreset& p) { w.boolean(p.fill); }},
    {"gradient", Need::Optional,
     [](JsonReader& r, StylePreset& p) { return read_optional_gradient(r, p.gradient); },
     [](JsonWriter& w, const StylePreset& p) { write_optional(w, p.gradient, write_gradient); }},
};
constexpr RecordKind<StylePreset> kStylePreset{"struct StylePreset", kStylePresetFields};

// The format is stored by name and not by number. custom_width is a string in memory and in the
// file, and it is not parsed as a number here.
constexpr Field<ExportProfile> kExportProfileFields[] = {
    {"name", Need::Required, [](JsonReader& r, ExportProfile& p) { return read_text(r, p.name); },
     [](JsonWriter& w, const ExportProfile& p) { w.string(p.name); }},
    {"format", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_export_format(r, p.format); },
     [](JsonWriter& w, const ExportProfile& p) {
       // The enum's value is the index into the names, so both must keep the same order. The
       // remainder keeps the index inside the array: a value equal to the number of names would
       // write the first name.
       w.string(kExportFormatNames[static_cast<size_t>(p.format) % kExportFormatNames.size()]);
     }},
    {"jpeg_quality", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_u8(r, p.jpeg_quality); },
     [](JsonWriter& w, const ExportProfile& p) { w.u64(p.jpeg_quality); }},
    {"scale_half", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_half); },
     [](JsonWriter& w, const ExportProfile& p) { w.boolean(p.scale_half); }},
    {"scale_1", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_1); },
     [](JsonWriter& w, const ExportProfile& p) { w.boolean(p.scale_1); }},
    {"scale_2", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_2); },
     [](JsonWriter& w, const ExportProfile& p) { w.boolean(p.scale_2); }},
    {"scale_3", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.scale_3); },
     [](JsonWriter& w, const ExportProfile& p) { w.boolean(p.scale_3); }},
    {"custom_enabled", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return r.read_bool(p.custom_enabled); },
     [](JsonWriter& w, const ExportProfile& p) { w.boolean(p.custom_enabled); }},
    {"custom_width", Need::Required,
     [](JsonReader& r, ExportProfile& p) { return read_text(r, p.custom_width); },
     [](JsonWriter& w, const ExportProfile& p) { w.string(p.custom_width); }},
};
constexpr RecordKind<ExportProfile> kExportProfile{"struct ExportProfile", kExportProfileFields};

// "lang" is optional in the strict sense: it may be null or left out of an
// object, but an array form must hold it. Every other key may be cut off. A
// stored list replaces its default whole, never merged with the default groups.
constexpr Field<Settings> kSettingsFields[] = {
    {"lang", Need::Optional,
     [](JsonReader& r, Settings& s) { return read_optional(r, s.lang, read_text); },
     [](JsonWriter& w, const Settings& s) { write_optional(w, s.lang, write_text); }},
    {"palette", Need::Default,
     [](JsonReader& r, Settings& s) { return read_list(r, s.palette, read_rgb); },
     [](JsonWriter& w, const Settings& s) { write_list(w, s.palette, write_rgb); }},
    {"shortcuts", Need::Default,
     [](JsonReader& r, Settings& s) { return read_shortcut_map(r, s.shortcuts); },
     [](JsonWriter& w, const Settings& s) { write_shortcut_map(w, s.shortcuts); }},
    {"style_presets", Need::Default,
     [](JsonReader& r, Settings& s) { return read_style_presets(r, s.style_presets); },
     [](JsonWriter& w, const Settings& s) { write_list(w, s.style_presets, write_style_preset); }},
    {"brush_presets", Need::Default,
     [](JsonReader& r, Settings& s) { return read_brush_presets(r, s.brush_presets); },
     [](JsonWriter& w, const Settings& s) { write_list(w, s.brush_presets, write_brush_preset); }},
    {"collapsed_toolbar_groups", Need::Default,
     [](JsonReader& r, Settings& s) { return read_list(r, s.collapsed_toolbar_groups, read_text); },
     [](JsonWriter& w, const Settings& s) {
       // An empty list has to reach the file as well: if the key were absent, the next read would
       // bring the default groups back.
       write_list(w, s.collapsed_toolbar_groups, write_text);
     }},
    {"layers_panel_width", Need::Default,
     [](JsonReader& r, Settings& s) { return r.read_f32(s.layers_panel_width); },
     [](JsonWriter& w, const Settings& s) { w.f32(s.layers_panel_width); }},
    {"recent_projects", Need::Default,
     [](JsonReader& r, Settings& s) { return read_list(r, s.recent_projects, read_text); },
     [](JsonWriter& w, const Settings& s) { write_list(w, s.recent_projects, write_text); }},
    {"export_profiles", Need::Default,
     [](JsonReader& r, Settings& s) { return read_export_profiles(r, s.export_profiles); },
     [](JsonWriter& w, const Settings& s) {
       write_list(w, s.export_profiles, write_export_profile);
     }},
    {"theme", Need::Default,
     [](JsonReader& r, Settings& s) { return read_optional(r, s.theme, read_text); },
     [](JsonWriter& w, const Settings& s) { write_optional(w, s.theme, write_text); }},
    {"pending_saves", Need::Default,
     [](JsonReader& r, Settings& s) { return read_list(r, s.pending_saves, read_text); },
     [](JsonWriter& w, const Settings& s) { write_list(w, s.pending_saves, write_text); }},
};
// Reading and writing the settings both use this one description, so a new row takes effect in
// both directions at once.
constexpr RecordKind<Settings> kSettings{"struct Settings", kSettingsFields};

}  // namespace

// --- readers ------------------------------------------------------------------

bool read_brush_preset(JsonReader& r, BrushPreset& out) {
  return read_record(r, kBrushPreset, out);
}

bool read_brush_presets(JsonReader& r, std::vector<BrushPreset>& out) {
  return read_list(r, out, read_brush_preset);
}

bool read_style_preset(JsonReader& r, StylePreset& out) {
  return read_record(r, kStylePreset, out);
}

bool read_style_presets(JsonReader& r, std::vector<StylePreset>& out) {
  return read_list(r, out, read_style_preset);
}

bool read_export_profile(JsonReader& r, ExportProfile& out) {
  return read_record(r, kExportProfile, out);
}

bool read_export_profiles(JsonReader& r, std::vector<ExportProfile>& out) {
  return read_list(r, out, read_export_profile);
}

bool read_shortcut_map(JsonReader& r, ShortcutMap& out) {
  // Only an object is accepted here, and this test comes before out is touched, so a value of
  // another type leaves the caller's map as it was.
  if (r.peek_value() != '{') return r.fail_invalid_type("a map");
  if (!r.enter()) return false;
  // Created only once enter() has succeeded; its destructor then runs on each way out of the loop
  // below, failures included.
  NestingGuard guard(r);
  // Entries the caller's map already held must not mix with those read. After a failure further
  // down, out holds the members read up to that point.
  out.clear();
  bool first = true;
  for (;;) {
    const int next = record_detail::next_member(r, first);
    // A positive result means another member follows, zero the end of the object, and a negative
    // one an error. For {"a":"b"} the loop stores one pair, then gets zero and returns true; {}
    // returns true at once with an empty map.
    if (next <= 0) return next == 0;
    std::string_view key_view;
    if (!r.read_key(key_view)) return false;
    // key_view is only a view, so the key is copied before reading the colon and the value moves
    // the reader on.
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

// Unlike deserialize_settings, this and the two functions below take a reader the caller has set
// up instead of a whole text.
Result<BrushPreset> deserialize_brush_preset(JsonReader& r) {
  return read_value<BrushPreset>(r, read_brush_preset);
}

Result<std::vector<StylePreset>> deserialize_style_presets(JsonReader& r) {
  return read_value<std::vector<StylePreset>>(r, read_style_presets);
}

Result<std::vector<ExportProfile>> deserialize_export_profiles(JsonReader& r) {
  return read_value<std::vector<ExportProfile>>(r, read_export_profiles);
}

Result<std::vector<BrushPreset>> deserialize_brush_file(std::string_view text) {
  // The first attempt has its own reader, so its position and its error are dropped with it if the
  // text turns out to be a list.
  JsonReader one(text);
  BrushPreset preset;
  // The end test matters: without it, a valid preset followed by further text would be accepted
  // and the rest ignored.
  if (read_brush_preset(one, preset) && one.expect_end()) {
    return std::vector<BrushPreset>{std::move(preset)};
  }
  // Starts again from the beginning of the text, not from where the first attempt stopped.
  return read_json_text<std::vector<BrushPreset>>(text, read_brush_presets);
}

// --- writers ------------------------------------------------------------------

void write_brush_preset(JsonWriter& w, const BrushPreset& p) { write_record(w, kBrushPreset, p); }

// Also the element writer for "style_presets" in the settings table, which can name it before this
// definition because the header declares it. The brush preset and export profile writers are used
// in the same way.
void write_style_preset(JsonWriter& w, const StylePreset& p) { write_record(w, kStylePreset, p); }

void write_export_profile(JsonWriter& w, const ExportProfile& p) {
  write_record(w, kExportProfile, p);
}

void write_settings(JsonWriter& w, const Settings& s) { write_record(w, kSettings, s); }

std::string serialize_settings(const Settings& s) {
  std::string out;
  // Only a starting capacity to spare the first few reallocations; longer settings make the string
  // grow as usual.
  out.reserve(128);
  JsonWriter w(out, Layout::Pretty);
  write_settings(w, s);
  return out;
}

}  // namespace morv
