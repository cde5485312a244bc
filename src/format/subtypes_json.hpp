// Stored form of the small values that larger records embed: gradients, layer
// fills, text shadows and arcs, pen paths, colours and points, and the names of
// blend modes and export formats.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "format/export_format.hpp"
#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

inline constexpr std::array<std::string_view, 12> kBlendModeNames{
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken",     "Lighten",
    "SoftLight", "HardLight", "Difference", "Exclusion", "ColorDodge", "ColorBurn"};
inline constexpr std::array<std::string_view, 5> kExportFormatNames{"Png", "Jpg", "Webp", "Gif",
                                                                    "Pdf"};
inline constexpr std::array<std::string_view, 3> kGradientKindNames{"Linear", "Radial", "Conic"};

// --- writers (one code path for both layouts: the writer carries it) ----------
void write_rgba(JsonWriter& w, const Rgba& c);
void write_rgb(JsonWriter& w, const Rgb& c);
void write_vec2(JsonWriter& w, Vec2 v);
void write_ivec2(JsonWriter& w, IVec2 v);

void write_gradient(JsonWriter& w, const Gradient& g);
inline void write_gradient_compact(JsonWriter& w, const Gradient& g) { write_gradient(w, g); }
inline void write_gradient_pretty(JsonWriter& w, const Gradient& g) { write_gradient(w, g); }

// {name: gradient}, `name` being "Linear" or "Radial" as the fill's variant.
void write_gradient_fill(JsonWriter& w, std::string_view name, const Gradient& g);
inline void write_gradient_fill_compact(JsonWriter& w, std::string_view name, const Gradient& g) {
  write_gradient_fill(w, name, g);
}
inline void write_gradient_fill_pretty(JsonWriter& w, std::string_view name, const Gradient& g) {
  write_gradient_fill(w, name, g);
}

// null, {"Solid": colour}, {"Linear": gradient} or {"Radial": gradient}.
void write_layer_fill(JsonWriter& w, const std::optional<LayerFill>& fill);
void write_text_shadow(JsonWriter& w, const std::optional<TextShadow>& shadow);
void write_text_arc(JsonWriter& w, const std::optional<TextArc>& arc);
void write_pen_path(JsonWriter& w, const std::optional<PenPath>& path);

// --- readers (see record_reader.hpp for the bool convention) ------------------
bool read_gradient(JsonReader& r, Gradient& out);
// A string into stored pixel text: the string read is moved in, not copied.
inline bool read_stored_text(JsonReader& r, StoredText& out) {
  std::string text;
  if (!r.read_string(text)) return false;
  out = std::move(text);
  return true;
}
bool read_optional_gradient(JsonReader& r, std::optional<Gradient>& out);
bool read_layer_fill(JsonReader& r, std::optional<LayerFill>& out);
bool read_text_shadow(JsonReader& r, std::optional<TextShadow>& out);
bool read_text_arc(JsonReader& r, std::optional<TextArc>& out);
bool read_pen_path(JsonReader& r, std::optional<PenPath>& out);
bool read_export_format(JsonReader& r, ExportFormat& out);

Result<Gradient> deserialize_gradient(JsonReader& r);
Result<std::optional<Gradient>> deserialize_optional_gradient(JsonReader& r);
Result<std::optional<LayerFill>> deserialize_layer_fill(JsonReader& r);
Result<std::optional<TextShadow>> deserialize_text_shadow(JsonReader& r);
Result<std::optional<TextArc>> deserialize_text_arc(JsonReader& r);
Result<std::optional<PenPath>> deserialize_pen_path(JsonReader& r);
Result<Rgb> deserialize_rgb(JsonReader& r);
Result<ExportFormat> deserialize_export_format(JsonReader& r);

// Exact, case-sensitive name matching; the error is the "unknown variant"
// text without a position (the reader adds it).
Result<BlendMode> match_blend_mode(std::string_view name);
Result<ExportFormat> match_export_format(std::string_view name);

}  // namespace morv
