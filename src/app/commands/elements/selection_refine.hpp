// Feather, dilate or contract the pixel selection mask by a radius, as the
// selection refine window applies them. Not an edit: the mask is replaced in
// place and the change cannot be undone.
#pragma once

#include "app/commands/elements/selection.hpp"

namespace morv {

class App;

// The radius is taken to the nearest integer (halves away from zero,
// saturating, NaN as 0). The mask is read over the document (content outside
// it is dropped) and replaced by the refined one. Without a pixel selection
// the status names the operation that had nothing to work on; neither case
// sets the error flag.
void refine_selection_mask(App& app, RefineKind kind, float radius);

}  // namespace morv
