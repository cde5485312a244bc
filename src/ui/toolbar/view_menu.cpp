// The View menu.
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void view_menu(App&, const WindowBodies&) {}

}  // namespace morv
