// What the adjustment and fill controls of the layers panel decide, as data
// and plain functions: the adjustment kind list (entries and separators), the
// parameter rows of every kind as one table, the Levels black/white rule and
// the name of a fill's kind. The widgets (ui/layers/adjustment_controls.*)
// draw from these and change the panel's working copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ui_text.hpp"
#include "model/adjustment.hpp"
#include "model/document.hpp"

namespace morv {

inline constexpr UiText kAdjustmentRowLabel{"Réglage", "Adjustment"};
inline constexpr UiText kFillRowLabel{"Remplissage", "Fill"};
inline constexpr UiText kFillColorLabel{"Couleur", "Color"};

// --- The kind list ---

// One line of the list: a separator, or a value with its label. Presets are
// named by adjustment_preset_display_name and carry no label of their own.
struct AdjustmentKindEntry {
  bool separator = false;
  std::optional<UiText> label;
  Adjustment value;
};

// The 17 presets, a separator, 9 kinds, a separator, 5, a separator, 8.
const std::vector<AdjustmentKindEntry>& adjustment_kind_entries();
// The entry's text in the current language (empty for a separator).
std::string_view adjustment_kind_entry_label(const AdjustmentKindEntry& entry);
// Shown selected when the copy equals the entry's value, kind and every
// parameter; a click on an entry that is not selected replaces the copy by
// the entry's value. Returns whether the copy changed.
bool choose_adjustment_kind(Adjustment& copy, const AdjustmentKindEntry& entry);

// --- Parameter rows ---

enum class ParamControl : uint8_t {
  Slider,         // f32 field
  IntegerSlider,  // byte field, steps of 1, no decimals
  RgbButton,      // three bytes
  LevelsBlack,    // byte field over a float slider, kept below white
  LevelsWhite,    // byte field over a float slider, kept above black
};

// One control with its label. The three shared rows are single values that
// several kinds point at.
struct ParamSpec {
  UiText label;
  ParamControl control = ParamControl::Slider;
  float min = 0.0f;
  float max = 0.0f;
  const char* suffix = "";
  std::optional<UiText> hover;
};

inline constexpr ParamSpec kStrengthParam{{"Intensité", "Strength"}, ParamControl::Slider, 0.0f,
                                          1.0f, "", std::nullopt};
inline constexpr ParamSpec kAngleParam{{"Angle", "Angle"}, ParamControl::Slider, -180.0f, 180.0f,
                                       "°", std::nullopt};
inline constexpr ParamSpec kRadiusParam{{"Rayon", "Radius"}, ParamControl::Slider, 0.0f, 40.0f,
                                        " px", std::nullopt};

// One parameter of one kind: the field (its declaration index in the kind's
// struct) and its control. `same_row`: drawn on the line of the entry before.
struct AdjustmentParam {
  size_t kind = 0;  // Adjustment variant index
  uint8_t field = 0;
  const ParamSpec* spec = nullptr;
  bool same_row = false;
};

// Every parameter row of every kind, kinds in variant order, fields in row
// order. Preset and CurvesFree have none (the curve editor is drawn apart).
const std::vector<AdjustmentParam>& adjustment_params();

// A field of the copy, typed: none when the kind has no such field.
using ParamRef = std::variant<std::monostate, float*, uint8_t*, std::array<uint8_t, 3>*>;
ParamRef adjustment_param_ref(Adjustment& adjustment, uint8_t field);

// The Levels points from their float sliders: rounded and clamped to 0 … 255,
// black at most white − 1 (0 when white is 0), white at least black + 1 (255
// when black is 255).
uint8_t levels_black_from_slider(float value, uint8_t white);
uint8_t levels_white_from_slider(float value, uint8_t black);

// --- Fill ---

// "Uni" / "Solid", "Dégradé linéaire" / "Linear gradient", "Dégradé radial" /
// "Radial gradient".
UiText fill_kind_label(const LayerFill& fill);

// The free-curve editor's channel row: "RVB"/"RGB", "R", "V"/"G", "B" for
// channels 0 … 3.
inline constexpr UiText kCurveChannelLabels[4] = {
    {"RVB", "RGB"}, {"R", "R"}, {"V", "G"}, {"B", "B"}};

}  // namespace morv
