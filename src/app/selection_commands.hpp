// The Select tool's commands on the selected elements and images of the active
// layer: composition (merge into one image, move to a new layer), the image
// commands of its options bar (side by side, crop, upscale, retouch arming)
// and the gradient given to selected filled shapes.
#pragma once

#include "model/document.hpp"

namespace morv {

class App;

// Gives every selected filled shape of the active layer (with at least one
// point) a two-stop gradient of `kind` over its bounds, from the current
// colour to white at the same alpha. A style change: in place, revision + 1,
// stroke meshes dropped, no Edit, so undo does not take it back.
void apply_gradient_to_selection(App& app, GradientKind kind);

}  // namespace morv
