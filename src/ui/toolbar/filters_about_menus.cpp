// The Filters, Preferences and About menus.
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void filters_menu(App&, const WindowBodies&) {}
void preferences_menu(App&, const WindowBodies&) {}
void about_menu(App&, const WindowBodies&) {}

}  // namespace morv
