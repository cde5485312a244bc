// The Edit menu (its body, edit_menu, is declared with the other menu bodies
// in menu_bar.hpp) and the parts of it that stand on their own: the
// "Masque de sélection" / "Selection mask" submenu and the Gradient and
// Booleans submenu entries.
#pragma once

namespace morv {

class App;

// The Selection mask submenu's body: the three refine items, greyed while
// there is no pixel selection mask.
void selection_mask_menu(App& app);
// "Contour progressif…" / "Feather…", "Dilater…" / "Dilate…", "Contracter…" /
// "Contract…": each writes its kind and a radius of 4 px into the refine
// request, which opens the refine window. Greyed unless `enabled`.
void refine_selection_items(App& app, bool enabled);
// The "Dégradé" / "Gradient" and "Booléens" / "Booleans" submenu entries,
// greyed unless `enabled`; their hover texts show only while enabled.
void gradient_menu(App& app, bool enabled);
void booleans_menu(App& app, bool enabled);

}  // namespace morv
