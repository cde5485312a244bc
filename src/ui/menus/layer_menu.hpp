// The Layer menu's two submenus; the menu itself is drawn by layer_menu
// (menu_bar.hpp).
#pragma once

namespace morv {

class App;

// The 17 one-shot filters, then the nine parametric adjustments, each with
// its starting values: a click adds the adjustment layer.
void add_adjustment_layer_menu(App& app);
// Solid, linear gradient and radial gradient fill layers over the page.
void new_fill_layer_menu(App& app);

}  // namespace morv
