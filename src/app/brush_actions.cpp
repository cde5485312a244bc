/*
 * Copies a preset's brush values into the App, then names the preset on the status line.
 */
#include "app/brush_actions.hpp"

#include "app/app.hpp"
#include "i18n.hpp"

namespace morv {

void apply_brush_preset(App& app, const BrushPreset& preset) {
  app.brush_width = preset.width;
  app.hardness = preset.hardness;
  app.pressure_strength = preset.pressure_strength;
  app.stabilization = preset.stabilization;
  // An owned string, so that the name can be appended; both languages share the « » quotes.
  std::string text(tr("Pinceau appliqué", "Brush applied"));
  text += " « ";
  text += preset.name;
  text += " ».";
  app.set_status(std::move(text));
}

}  // namespace morv
