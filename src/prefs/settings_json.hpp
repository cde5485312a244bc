// Stored form of the settings file and of what it holds: brush presets (also
// the content of brush files), style presets, export profiles and the
// shortcut map. Readers follow record_reader.hpp's bool convention; the
// deserialize_* entry points give a Result whose error carries the position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "prefs/settings.hpp"
#include "base/result.hpp"

namespace morv {

// --- readers ------------------------------------------------------------------
bool read_settings(JsonReader& r, Settings& out);
bool read_brush_preset(JsonReader& r, BrushPreset& out);
bool read_brush_presets(JsonReader& r, std::vector<BrushPreset>& out);
bool read_style_preset(JsonReader& r, StylePreset& out);
bool read_style_presets(JsonReader& r, std::vector<StylePreset>& out);
bool read_export_profile(JsonReader& r, ExportProfile& out);
bool read_export_profiles(JsonReader& r, std::vector<ExportProfile>& out);
// An object of strings; a key given twice keeps its later value.
bool read_shortcut_map(JsonReader& r, ShortcutMap& out);

// The whole text of a settings file: one value, then only whitespace.
Result<Settings> deserialize_settings(std::string_view text);
Result<BrushPreset> deserialize_brush_preset(JsonReader& r);
Result<std::vector<StylePreset>> deserialize_style_presets(JsonReader& r);
Result<std::vector<ExportProfile>> deserialize_export_profiles(JsonReader& r);

// A brush file holds one preset or a list of them. The text is read as one
// preset first and, on any failure, again as a list; when both fail the
// list reading's error is the one given.
Result<std::vector<BrushPreset>> deserialize_brush_file(std::string_view text);

// --- writers ------------------------------------------------------------------
void write_brush_preset(JsonWriter& w, const BrushPreset& p);
void write_style_preset(JsonWriter& w, const StylePreset& p);
void write_export_profile(JsonWriter& w, const ExportProfile& p);
void write_settings(JsonWriter& w, const Settings& s);
// The file's bytes: the indented layout, no line feed after the final "}".
std::string serialize_settings(const Settings& s);

}  // namespace morv
