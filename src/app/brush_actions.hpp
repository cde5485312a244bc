// Brush presets applied to the current brush.
#pragma once

#include "prefs/brush_preset.hpp"

namespace morv {

class App;

// The brush width, hardness, pressure strength and stabilization take the
// preset's values as they are (no clamping); the status reads
// "Pinceau appliqué « NAME »." / "Brush applied « NAME ».".
void apply_brush_preset(App& app, const BrushPreset& preset);

}  // namespace morv
