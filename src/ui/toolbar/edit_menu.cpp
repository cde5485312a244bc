// The Edit menu.
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void edit_menu(App&, const WindowBodies&) {}

}  // namespace morv
