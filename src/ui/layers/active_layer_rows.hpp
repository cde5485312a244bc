// The rows of the active-layer section below the name field, and the style
// rows after it: locks, opacity, blend, clip; the adjustment or fill
// controls on a working copy written back every frame; the mask row; a
// separator; the add-style row and each style's header and parameters, a
// removal applied after the style loop.
#pragma once

namespace morv {

class App;

void show_active_layer_rows(App& app);

}  // namespace morv
