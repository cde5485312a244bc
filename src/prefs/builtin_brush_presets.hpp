// The brushes that come with the editor.
#pragma once

#include <vector>

#include "prefs/brush_preset.hpp"

namespace morv {

// Felt tip, Fine pencil, Soft watercolor and Calligraphy, in that order, with
// their names in the language current at the call.
std::vector<BrushPreset> builtin_brush_presets();

}  // namespace morv
