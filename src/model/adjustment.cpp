/*
 * Looks up adjustment and preset names, and builds default adjustments from a stored index.
 * Display lookups pick a French and English pair by enum value or variant index and let tr choose
 * between them; stored preset names bypass tr and so do not depend on the language. The tables are
 * tied to the enum and the variant by position alone, so a reordering on one side must be repeated
 * on the other.
 */
#include "model/adjustment.hpp"

#include <array>

#include "base/i18n.hpp"

namespace morv {
namespace {

struct NamePair {
  std::string_view fr;
  std::string_view en;
};

// Indexed by AdjustmentPreset.
constexpr std::array<NamePair, kAdjustmentPresetCount> kPresetNames{{
    {"Plus clair", "Brighter"},
    {"Plus sombre", "Darker"},
    {"Contraste +", "Contrast +"},
    {"Saturation +", "Saturation +"},
    {"Saturation \u2212", "Saturation \u2212"},
    {"Noir & blanc", "Black & white"},
    {"Négatif", "Invert"},
    {"Netteté", "Sharpen"},
    {"Flou", "Blur"},
    {"Grain argentique", "Film grain"},
    {"Vintage", "Vintage"},
    {"Croquis", "Sketch"},
    {"Bande dessinée", "Comic"},
    {"Peinture à l'huile", "Oil painting"},
    {"Aquarelle", "Watercolor"},
    {"Correction automatique", "Auto correction"},
    {"Contours (Canny)", "Edges (Canny)"},
}};

// Parallel to kPresetNames but independent of it: entry 15 is "AutoLevels" here and "Auto
// correction" on screen. Changing a display text must leave this table alone.
constexpr std::array<std::string_view, kAdjustmentPresetCount> kPresetStoredNames{
    "Brighter", "Darker",      "Contrast",   "Saturate",   "Desaturate", "Grayscale",
    "Invert",   "Sharpen",     "Blur",       "FilmGrain",  "Vintage",    "Sketch",
    "Comic",    "OilPainting", "Watercolor", "AutoLevels", "Canny"};

// Indexed by the Adjustment variant index; entry 0 (Preset) is named by its preset.
constexpr std::array<NamePair, kAdjustmentKindCount> kKindNames{{
    {"", ""},
    {"Niveaux", "Levels"},
    {"Teinte/Saturation", "Hue/Saturation"},
    {"Courbes (3 points)", "Curves (3 points)"},
    {"Courbes", "Curves"},
    {"Distorsion", "Distortion"},
    {"Aberration chromatique", "Chromatic aberration"},
    {"Flou de mouvement", "Motion blur"},
    {"Bokeh", "Bokeh"},
    {"Duotone", "Duotone"},
    {"Warp : Arc", "Warp: Arc"},
    {"Exposition", "Exposure"},
    {"Vibrance", "Vibrance"},
    {"Balance des blancs", "White balance"},
    {"Réduction de bruit", "Noise reduction"},
    {"Flou gaussien", "Gaussian blur"},
    {"Pixelisation", "Pixelate"},
    {"Halftone", "Halftone"},
    {"Warp : Vague", "Warp: Wave"},
    {"Warp : Sphère", "Warp: Sphere"},
    {"Warp : Tourbillon", "Warp: Vortex"},
    {"Flou radial", "Radial blur"},
    {"Vignette", "Vignette"},
    {"Mixeur de canaux N&B", "Channel mixer B&W"},
}};

template <size_t... I>
Adjustment default_at(size_t index, std::index_sequence<I...>) {
  Adjustment out;
  ((index == I ? (out.value.emplace<I>(), true) : false) || ...);
  return out;
}

}  // namespace

Adjustment default_adjustment_at(size_t index) {
  return default_at(index, std::make_index_sequence<kAdjustmentKindCount>{});
}

std::string_view adjustment_preset_display_name(AdjustmentPreset preset) {
  // The modulo keeps a value outside the enum within the table: 17 wraps to 0 and gives the
  // Brighter row, 20 wraps to 3.
  const auto& pair = kPresetNames[static_cast<size_t>(preset) % kAdjustmentPresetCount];
  return tr(pair.fr, pair.en);
}

std::string_view adjustment_preset_stored_name(AdjustmentPreset preset) {
  return kPresetStoredNames[static_cast<size_t>(preset) % kAdjustmentPresetCount];
}

std::string_view adjustment_display_name(const Adjustment& adjustment) {
  // Presets must leave here, because row 0 of kKindNames holds only empty strings.
  if (const auto* preset = adjustment.as<Adjustment::Preset>()) {
    return adjustment_preset_display_name(preset->preset);
  }
  const auto& pair = kKindNames[adjustment.index()];
  return tr(pair.fr, pair.en);
}

}  // namespace morv
