/*
 * Builds the list anew at each call, each row filling BrushPreset by position, so reordering that
 * struct's float fields would silently change these brushes.
 */
#include "prefs/builtin_brush_presets.hpp"

#include "base/i18n.hpp"

namespace morv {

std::vector<BrushPreset> builtin_brush_presets() {
  return {
      {std::string(tr("Feutre", "Felt tip")), 6.0f, 1.0f, 0.3f, 0.6f},
      {std::string(tr("Crayon fin", "Fine pencil")), 2.0f, 0.9f, 0.15f, 0.9f},
      {std::string(tr("Aquarelle douce", "Soft watercolor")), 16.0f, 0.15f, 0.6f, 0.4f},
      {std::string(tr("Calligraphie", "Calligraphy")), 10.0f, 0.6f, 0.7f, 1.0f},
  };
}

}  // namespace morv
