// Stored form of a layer's styles ({"DropShadow" | "Stroke" | "Glow": {fields}})
// and of its blend mode (the mode's name).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

inline constexpr std::array<std::string_view, 3> kLayerStyleNames{"DropShadow", "Stroke", "Glow"};

void write_layer_style(JsonWriter& w, const LayerStyle& style);
// The array of a layer's "styles".
void write_layer_styles(JsonWriter& w, const std::vector<LayerStyle>& styles);
void write_blend_mode(JsonWriter& w, BlendMode mode);

bool read_layer_style(JsonReader& r, LayerStyle& out);
bool read_layer_styles(JsonReader& r, std::vector<LayerStyle>& out);
bool read_blend_mode(JsonReader& r, BlendMode& out);

Result<std::vector<LayerStyle>> deserialize_layer_styles(JsonReader& r);
Result<BlendMode> deserialize_blend_mode(JsonReader& r);

}  // namespace morv
