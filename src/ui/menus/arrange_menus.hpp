// The items of the Edit menu's Booleans, Gradient, Order and Align submenus
// and of Align's nested Layers submenu. Each runs inside its open submenu;
// every item acts in the frame of its click and closes the whole menu.
#pragma once

namespace morv {

class App;

// "Union", "Soustraction" / "Subtract", "Intersection" / "Intersect".
void booleans_items(App& app);
// "Linéaire" / "Linear", "Radial", a separator, "Retirer le dégradé" /
// "Remove gradient".
void gradient_items(App& app);
// Bring to front, forward, backward, send to back.
void order_menu(App& app);
// Six alignments of the selected elements, the two distributions, and the
// "Calques" / "Layers" submenu.
void align_menu(App& app);
// The six alignments again, for the whole active layer against the document.
void align_layer_menu(App& app);

}  // namespace morv
