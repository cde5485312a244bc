// The body of the Style presets window: save the selected stroke's style
// under a name, apply a saved style to the selection, delete saved styles.
#pragma once

#include <cstddef>
#include <optional>

#include "prefs/style_preset.hpp"

namespace morv {

class App;

// Draws the body for one frame and carries out what the user did in it.
void style_presets_window(App& app);

// The name field and "Save" (save_style_preset); Enter in the field saves
// nothing.
void show_style_preset_save(App& app);

// The preset's swatch and name, "Apply" and the wastebasket (the buttons
// `name_column` points after the name's start); a click sets the matching
// request to `index`.
void show_style_preset_row(App& app, size_t index, const StylePreset& preset,
                           float name_column, std::optional<size_t>& pending_apply,
                           std::optional<size_t>& pending_delete);

}  // namespace morv
