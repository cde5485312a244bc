// Stored form of a layer's adjustment: {"Preset": name} or {"Variant": {fields}}
// for the 23 variants with named fields.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/adjustment.hpp"
#include "model/types.hpp"
#include "base/result.hpp"

namespace morv {

// Indexed by the Adjustment variant index.
inline constexpr std::array<std::string_view, kAdjustmentKindCount> kAdjustmentNames{
    "Preset",
    "Levels",
    "HueSaturation",
    "Curves",
    "CurvesFree",
    "Distortion",
    "ChromaticAberration",
    "MotionBlur",
    "Bokeh",
    "Duotone",
    "ArcWarp",
    "Exposure",
    "Vibrance",
    "WhiteBalance",
    "Denoise",
    "GaussianBlur",
    "Pixelate",
    "Halftone",
    "Wave",
    "Sphere",
    "Vortex",
    "RadialBlur",
    "Vignette",
    "ChannelMixerBw"};

// The value of "adjustment" (an absent adjustment is the caller's null).
void write_adjustment(JsonWriter& w, const Adjustment& adjustment);
inline void write_adjustment_compact(JsonWriter& w, const Adjustment& adjustment) {
  write_adjustment(w, adjustment);
}
// The member "highlight" of a Duotone: the key and the colour triple.
void write_highlight_field(JsonWriter& w, const Rgb& highlight);
inline void write_highlight_field_pretty(JsonWriter& w, const Rgb& highlight) {
  write_highlight_field(w, highlight);
}

// null gives no adjustment.
bool read_adjustment(JsonReader& r, std::optional<Adjustment>& out);
Result<std::optional<Adjustment>> deserialize_adjustment(JsonReader& r);

// Exact, case-sensitive; the error is the "unknown variant" text without a
// position.
Result<size_t> match_adjustment_variant(std::string_view name);
Result<AdjustmentPreset> match_adjustment_preset(std::string_view name);

}  // namespace morv
