// The View menu's rows; the menu itself is drawn by view_menu (menu_bar.hpp).
// No row closes the menu: it is a panel of live controls.
#pragma once

namespace morv {

class App;

// "−", "+", "100 %" and "Fit".
void view_zoom_row(App& app);
// The two 15° steps, the way back upright and the angle in degrees.
void view_rotation_row(App& app);
// System, Light and Dark.
void theme_choice_row(App& app);
// The colour under the page, always opaque.
void document_background_row(App& app);

}  // namespace morv
