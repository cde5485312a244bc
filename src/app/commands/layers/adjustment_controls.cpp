/*
 * Describes the adjustment kinds and their controls as two tables, built once and then shared. The
 * first lists the kinds on offer with their start values; the second gives, for each kind and
 * field number, the control that edits it. A row reaches its value through adjustment_param_ref,
 * which turns the field number into a pointer inside a given adjustment. The field numbers in the
 * second table and the order in the refs overloads must therefore agree. The last functions keep
 * the two Levels ends apart and name the fill kinds.
 */
#include "app/commands/layers/adjustment_controls.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/num.hpp"

namespace morv {
namespace {

using A = Adjustment;

AdjustmentKindEntry entry(UiText label, Adjustment value) {
  return {false, label, std::move(value)};
}
// Carries a default adjustment that is no choice: both the label function and
// choose_adjustment_kind test the flag first.
AdjustmentKindEntry separator() { return {true, std::nullopt, {}}; }

// The order here is the order of the list. Each value is copied whole when its entry is chosen, so
// it also sets where the controls start and should lie within their ranges: Halftone starts at
// cell 8, inside 2 to 40, and at angle 15, inside 0 to 90.
std::vector<AdjustmentKindEntry> build_kind_entries() {
  std::vector<AdjustmentKindEntry> list;
  // The cast relies on the presets being numbered from 0 without gaps up to the count.
  for (size_t p = 0; p < kAdjustmentPresetCount; ++p) {
    // Has no label of its own; adjustment_kind_entry_label takes the preset's display name
    // instead.
    list.push_back({false, std::nullopt, A::Preset{static_cast<AdjustmentPreset>(p)}});
  }
  list.push_back(separator());
  list.push_back(entry({"Niveaux", "Levels"}, A::Levels{0, 255, 1.0f}));
  list.push_back(entry({"Teinte/Saturation", "Hue/Saturation"}, A::HueSaturation{0, 0, 0}));
  // Creates the CurvesFree kind, which has no rows in build_params. The three-slider Curves kind
  // has rows there but no entry in this list.
  list.push_back(entry({"Courbes", "Curves"}, A::default_curves_free()));
  list.push_back(entry({"Distorsion", "Distortion"}, A::Distortion{0.0f}));
  list.push_back(
      entry({"Aberration chromatique", "Chromatic aberration"}, A::ChromaticAberration{0.0f}));
  list.push_back(entry({"Flou de mouvement", "Motion blur"}, A::MotionBlur{0.0f, 0.0f}));
  list.push_back(entry({"Bokeh", "Bokeh"}, A::Bokeh{0.0f, 0.5f}));
  list.push_back(entry({"Duotone", "Duotone"}, A::Duotone{{20, 30, 80}, {255, 220, 180}}));
  list.push_back(entry({"Warp : Arc", "Warp: Arc"}, A::ArcWarp{0.2f}));
  list.push_back(separator());
  list.push_back(entry({"Exposition", "Exposure"}, A::Exposure{0.0f}));
  list.push_back(entry({"Vibrance", "Vibrance"}, A::Vibrance{0.0f}));
  list.push_back(entry({"Balance des blancs", "White balance"}, A::WhiteBalance{0.0f, 0.0f}));
  list.push_back(entry({"Réduction de bruit", "Noise reduction"}, A::Denoise{0.0f}));
  list.push_back(entry({"Flou gaussien", "Gaussian blur"}, A::GaussianBlur{0.0f}));
  list.push_back(separator());
  list.push_back(entry({"Pixelisation", "Pixelate"}, A::Pixelate{1.0f}));
  list.push_back(entry({"Halftone", "Halftone"}, A::Halftone{8.0f, 15.0f}));
  list.push_back(entry({"Warp : Vague", "Warp: Wave"}, A::Wave{0.0f, 40.0f}));
  list.push_back(entry({"Warp : Sphère", "Warp: Sphere"}, A::Sphere{0.0f}));
  list.push_back(entry({"Warp : Tourbillon", "Warp: Vortex"}, A::Vortex{0.0f}));
  list.push_back(entry({"Flou radial", "Radial blur"}, A::RadialBlur{0.0f}));
  list.push_back(entry({"Vignette", "Vignette"}, A::Vignette{0.0f}));
  // The three start weights add up to 1, so a neutral grey keeps its brightness.
  list.push_back(
      entry({"Mixeur de canaux N&B", "Channel mixer B&W"}, A::ChannelMixerBw{0.299f, 0.587f, 0.114f}));
  return list;
}

// Finds the position of T among the kinds by building a temporary that holds it. T must be
// default-constructible and occur once in the variant. Going by type keeps the rows right if the
// kinds are reordered.
template <class T>
size_t kind_index() {
  return Adjustment::Kind(std::in_place_type<T>).index();
}

// Specs used by one kind only.
constexpr ParamSpec kLevelsBlack{{"Noir", "Black"}, ParamControl::LevelsBlack, 0, 254, "", {}};
// Together with the black range of 0 to 254, this leaves room for black to stay at least one step
// below white.
constexpr ParamSpec kLevelsWhite{{"Blanc", "White"}, ParamControl::LevelsWhite, 1, 255, "", {}};
constexpr ParamSpec kLevelsGamma{{"Gamma", "Gamma"}, ParamControl::Slider, 0.1f, 3.0f, "", {}};
constexpr ParamSpec kHue{{"Teinte", "Hue"}, ParamControl::Slider, -180, 180, "°", {}};
constexpr ParamSpec kSat{{"Saturation", "Saturation"}, ParamControl::Slider, -1, 1, "", {}};
constexpr ParamSpec kLight{{"Luminosité", "Lightness"}, ParamControl::Slider, -1, 1, "", {}};
constexpr ParamSpec kShadows{{"Ombres", "Shadows"}, ParamControl::IntegerSlider, 0, 255, "", {}};
constexpr ParamSpec kMidtones{{"Tons moyens", "Midtones"}, ParamControl::IntegerSlider, 0, 255,
                              "", {}};
constexpr ParamSpec kHighlights{{"Hautes lumières", "Highlights"}, ParamControl::IntegerSlider, 0,
                                255, "", {}};
constexpr ParamSpec kDistortion{{"Quantité", "Amount"}, ParamControl::Slider, -1, 1, "",
                                UiText{"Positif = bombé, négatif = creusé",
                                       "Positive = bulge, negative = pinch"}};
constexpr ParamSpec kDistance{{"Distance", "Distance"}, ParamControl::Slider, 0, 60, " px", {}};
constexpr ParamSpec kBoost{{"Hautes lumières", "Highlights"}, ParamControl::Slider, 0, 1, "", {}};
// A colour button has no range to slide over, so both bounds are 0.
constexpr ParamSpec kDuoShadow{{"Ombres", "Shadows"}, ParamControl::RgbButton, 0, 0, "", {}};
constexpr ParamSpec kDuoHighlight{{"Lumières", "Highlights"}, ParamControl::RgbButton, 0, 0, "",
                                  {}};
constexpr ParamSpec kArc{{"Quantité", "Amount"}, ParamControl::Slider, -1, 1, "",
                         UiText{"Positif = bombé vers le haut, négatif = vers le bas",
                                "Positive = bulges upward, negative = downward"}};
constexpr ParamSpec kEv{{"Exposition", "Exposure"}, ParamControl::Slider, -3, 3, " EV", {}};
constexpr ParamSpec kVibrance{{"Vibrance", "Vibrance"}, ParamControl::Slider, -1, 1, "", {}};
constexpr ParamSpec kTemp{{"Température", "Temperature"}, ParamControl::Slider, -1, 1, "",
                          UiText{"Positif = plus chaud (orange), négatif = plus froid (bleu)",
                                 "Positive = warmer (orange), negative = cooler (blue)"}};
constexpr ParamSpec kTint{{"Teinte", "Tint"}, ParamControl::Slider, -1, 1, "",
                          UiText{"Positif = magenta, négatif = vert",
                                 "Positive = magenta, negative = green"}};
constexpr ParamSpec kBlock{{"Taille du bloc", "Block size"}, ParamControl::Slider, 1, 64, " px",
                           {}};
constexpr ParamSpec kCell{{"Taille de cellule", "Cell size"}, ParamControl::Slider, 2, 40, " px",
                          {}};
constexpr ParamSpec kHalftoneAngle{{"Angle", "Angle"}, ParamControl::Slider, 0, 90, "°", {}};
constexpr ParamSpec kAmplitude{{"Amplitude", "Amplitude"}, ParamControl::Slider, -60, 60, " px",
                               {}};
// The lower bound of 4 keeps a wavelength of zero out of the slider's reach.
constexpr ParamSpec kWavelength{{"Longueur d'onde", "Wavelength"}, ParamControl::Slider, 4, 200,
                                " px", {}};
constexpr ParamSpec kSphere{{"Quantité", "Amount"}, ParamControl::Slider, -1, 1, "", {}};
constexpr ParamSpec kRed{{"Rouge", "Red"}, ParamControl::Slider, -2, 2, "", {}};
constexpr ParamSpec kGreen{{"Vert", "Green"}, ParamControl::Slider, -2, 2, "", {}};
constexpr ParamSpec kBlue{{"Bleu", "Blue"}, ParamControl::Slider, -2, 2, "", {}};

// Rows of one kind stand in the order they are added. A new kind needs its rows here and a
// matching refs overload.
std::vector<AdjustmentParam> build_params() {
  std::vector<AdjustmentParam> rows;
  const auto add = [&rows](size_t kind, uint8_t field, const ParamSpec& spec,
                           bool same_row = false) {
    // Stores the address of the spec, not a copy. That holds because the specs are constants that
    // live as long as the program; a temporary passed to `add` would leave the row dangling.
    rows.push_back({kind, field, &spec, same_row});
  };
  // The second argument is the position in the array that refs returns: for Levels, 0 is black, 1
  // is white and 2 is gamma.
  add(kind_index<A::Levels>(), 0, kLevelsBlack);
  add(kind_index<A::Levels>(), 1, kLevelsWhite);
  add(kind_index<A::Levels>(), 2, kLevelsGamma);
  add(kind_index<A::HueSaturation>(), 0, kHue);
  add(kind_index<A::HueSaturation>(), 1, kSat);
  add(kind_index<A::HueSaturation>(), 2, kLight);
  add(kind_index<A::Curves>(), 0, kShadows);
  add(kind_index<A::Curves>(), 1, kMidtones);
  add(kind_index<A::Curves>(), 2, kHighlights);
  add(kind_index<A::Distortion>(), 0, kDistortion);
  add(kind_index<A::ChromaticAberration>(), 0, kStrengthParam);
  add(kind_index<A::MotionBlur>(), 0, kAngleParam);
  add(kind_index<A::MotionBlur>(), 1, kDistance);
  add(kind_index<A::Bokeh>(), 0, kRadiusParam);
  add(kind_index<A::Bokeh>(), 1, kBoost);
  add(kind_index<A::Duotone>(), 0, kDuoShadow);
  // The last argument puts this control on the same row as the one before it, so it depends on
  // being added right after the shadow colour.
  add(kind_index<A::Duotone>(), 1, kDuoHighlight, true);
  add(kind_index<A::ArcWarp>(), 0, kArc);
  add(kind_index<A::Exposure>(), 0, kEv);
  add(kind_index<A::Vibrance>(), 0, kVibrance);
  add(kind_index<A::WhiteBalance>(), 0, kTemp);
  add(kind_index<A::WhiteBalance>(), 1, kTint);
  add(kind_index<A::Denoise>(), 0, kStrengthParam);
  add(kind_index<A::GaussianBlur>(), 0, kRadiusParam);
  add(kind_index<A::Pixelate>(), 0, kBlock);
  add(kind_index<A::Halftone>(), 0, kCell);
  add(kind_index<A::Halftone>(), 1, kHalftoneAngle);
  add(kind_index<A::Wave>(), 0, kAmplitude);
  add(kind_index<A::Wave>(), 1, kWavelength);
  add(kind_index<A::Sphere>(), 0, kSphere);
  add(kind_index<A::Vortex>(), 0, kAngleParam);
  add(kind_index<A::RadialBlur>(), 0, kStrengthParam);
  add(kind_index<A::Vignette>(), 0, kStrengthParam);
  add(kind_index<A::ChannelMixerBw>(), 0, kRed);
  add(kind_index<A::ChannelMixerBw>(), 1, kGreen, true);
  add(kind_index<A::ChannelMixerBw>(), 2, kBlue, true);
  return rows;
}

// The fields of each kind in declaration order.
using Refs = std::array<ParamRef, 3>;
// These first two kinds have no fields to edit through rows, so all three references stay empty.
Refs refs(A::Preset&) { return {}; }
Refs refs(A::CurvesFree&) { return {}; }
// ParamRef accepts pointers to fields of different types, here the Levels ends and the gamma.
// Kinds with fewer than three fields leave the remaining places empty.
Refs refs(A::Levels& k) { return {&k.black, &k.white, &k.gamma}; }
Refs refs(A::HueSaturation& k) { return {&k.hue, &k.sat, &k.light}; }
Refs refs(A::Curves& k) { return {&k.shadow, &k.mid, &k.highlight}; }
Refs refs(A::Distortion& k) { return {&k.amount}; }
Refs refs(A::ChromaticAberration& k) { return {&k.amount}; }
Refs refs(A::MotionBlur& k) { return {&k.angle, &k.distance}; }
Refs refs(A::Bokeh& k) { return {&k.radius, &k.boost}; }
Refs refs(A::Duotone& k) { return {&k.shadow, &k.highlight}; }
Refs refs(A::ArcWarp& k) { return {&k.amount}; }
Refs refs(A::Exposure& k) { return {&k.ev}; }
Refs refs(A::Vibrance& k) { return {&k.amount}; }
Refs refs(A::WhiteBalance& k) { return {&k.temp, &k.tint}; }
Refs refs(A::Denoise& k) { return {&k.strength}; }
Refs refs(A::GaussianBlur& k) { return {&k.radius}; }
Refs refs(A::Pixelate& k) { return {&k.block}; }
Refs refs(A::Halftone& k) { return {&k.cell, &k.angle}; }
Refs refs(A::Wave& k) { return {&k.amplitude, &k.wavelength}; }
Refs refs(A::Sphere& k) { return {&k.amount}; }
Refs refs(A::Vortex& k) { return {&k.angle}; }
Refs refs(A::RadialBlur& k) { return {&k.amount}; }
Refs refs(A::Vignette& k) { return {&k.amount}; }
Refs refs(A::ChannelMixerBw& k) { return {&k.r, &k.g, &k.b}; }

}  // namespace

// Built at the first call and never changed after, so references to its entries stay valid until
// the program ends.
const std::vector<AdjustmentKindEntry>& adjustment_kind_entries() {
  static const std::vector<AdjustmentKindEntry> entries = build_kind_entries();
  return entries;
}

std::string_view adjustment_kind_entry_label(const AdjustmentKindEntry& entry) {
  if (entry.separator) return {};
  // An explicit label comes before the preset's name; an entry with neither gets an empty one.
  if (entry.label) return entry.label->get();
  if (const auto* preset = entry.value.as<A::Preset>()) {
    return adjustment_preset_display_name(preset->preset);
  }
  return {};
}

bool choose_adjustment_kind(Adjustment& copy, const AdjustmentKindEntry& entry) {
  // Compares settings as well as kind. Choosing Exposure while the copy holds Exposure at 1.5 puts
  // it back to 0 and returns true; false means that nothing changed.
  if (entry.separator || copy == entry.value) return false;
  copy = entry.value;
  return true;
}

const std::vector<AdjustmentParam>& adjustment_params() {
  static const std::vector<AdjustmentParam> params = build_params();
  return params;
}

// The result points into `adjustment` and must not be used after that object is gone or has
// changed kind.
ParamRef adjustment_param_ref(Adjustment& adjustment, uint8_t field) {
  // The arrays have three places, and indexing past them would be undefined.
  if (field >= 3) return {};
  // The visit picks the refs overload for the kind held now, so a kind without an overload does
  // not compile.
  return std::visit([field](auto& kind) { return refs(kind)[field]; }, adjustment.value);
}

// Holds black at least one below white: a slider at 200 with white at 180 gives 179.
uint8_t levels_black_from_slider(float value, uint8_t white) {
  const uint8_t black = round_byte(value);
  // With white at 0 there is nothing below it, and white - 1 would wrap to 255 in a byte and lift
  // the limit.
  if (white == 0) return 0;
  return std::min<uint8_t>(black, static_cast<uint8_t>(white - 1));
}

// The mirror of the black rule: a slider at 90 with black at 100 gives 101.
uint8_t levels_white_from_slider(float value, uint8_t black) {
  const uint8_t white = round_byte(value);
  // Here black + 1 would wrap to 0 and the maximum would no longer hold white up.
  if (black == 255) return 255;
  return std::max<uint8_t>(white, static_cast<uint8_t>(black + 1));
}

UiText fill_kind_label(const LayerFill& fill) {
  // Goes by position in the fill's variant, so reordering its alternatives would swap the labels.
  // Every index from 2 on reads as radial.
  switch (fill.value.index()) {
    case 0:
      return {"Uni", "Solid"};
    case 1:
      return {"Dégradé linéaire", "Linear gradient"};
    default:
      return {"Dégradé radial", "Radial gradient"};
  }
}

}  // namespace morv
