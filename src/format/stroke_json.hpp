// Stored form of strokes: the Stroke, StrokePoint and Anchor records, the
// StrokeTool and GradientKind names, and the member "gradient".
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

inline constexpr std::array<std::string_view, 2> kStrokeToolNames{"Brush", "Eraser"};

// --- writers ----------------------------------------------------------------
void write_stroke(JsonWriter& w, const Stroke& s);
// The array of a layer's "strokes" (the value only).
void write_strokes(JsonWriter& w, const std::vector<Stroke>& strokes);
void write_anchor(JsonWriter& w, const Anchor& a);
// The member "gradient": the key, then null or the gradient object.
void write_gradient_field(JsonWriter& w, const std::optional<Gradient>& g);
inline void write_gradient_field_pretty(JsonWriter& w, const std::optional<Gradient>& g) {
  write_gradient_field(w, g);
}

// --- readers ----------------------------------------------------------------
bool read_stroke(JsonReader& r, Stroke& out);
bool read_strokes(JsonReader& r, std::vector<Stroke>& out);
bool read_stroke_point(JsonReader& r, StrokePoint& out);
bool read_stroke_points(JsonReader& r, std::vector<StrokePoint>& out);
bool read_anchor(JsonReader& r, Anchor& out);
bool read_anchors(JsonReader& r, std::vector<Anchor>& out);
bool read_stroke_tool(JsonReader& r, StrokeTool& out);
bool read_gradient_kind(JsonReader& r, GradientKind& out);

Result<std::vector<Stroke>> deserialize_strokes(JsonReader& r);
Result<std::vector<StrokePoint>> deserialize_stroke_points(JsonReader& r);
Result<std::vector<Anchor>> deserialize_anchors(JsonReader& r);
Result<StrokeTool> deserialize_stroke_tool(JsonReader& r);
Result<GradientKind> deserialize_gradient_kind(JsonReader& r);

}  // namespace morv
