// The magic wand of the Select tool: picks the colour of the coloured element
// under a click and selects the active layer's elements of a close colour,
// anywhere (Global) or reached through touching boxes (Contiguous).
#pragma once

#include "model/types.hpp"
#include "editing/selection_mask.hpp"

namespace morv {

class App;

// Changes the element selection, the status line and the pixel mask; records
// no edit. Nothing coloured under the point: only a status message.
void magic_wand_select(App& app, Vec2 point, SelectionMode mode);

}  // namespace morv
