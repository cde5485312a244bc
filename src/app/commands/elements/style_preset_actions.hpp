// Named element styles: saved from the selected stroke, applied to the
// selected strokes and text items, deleted by name.
#pragma once

#include <string_view>

#include "prefs/style_preset.hpp"

namespace morv {

class App;

// Takes the name out of style_preset_name_input (the field is empty
// afterwards whatever happens), trims it and saves the style of one selected
// stroke of the active layer under it at the end of the list, replacing
// every preset of that name. A blank name, an empty selection or an element
// that is no stroke of the active layer only report why.
void save_style_preset(App& app);

// The selected strokes of the active layer take the preset's colour, fill
// and gradient (none removes theirs) and, for a width above 0, its width with
// their point widths scaled alike; the selected text items take its colour.
// One "Coller le style" / "Paste style" step (none when no element's look
// changed). Nothing changed, nothing reported.
void apply_style_preset(App& app, const StylePreset& preset);

// Removes every preset named exactly `name` and writes the list; reports
// nothing unless the write fails.
void delete_style_presets_named(App& app, std::string_view name);

}  // namespace morv
