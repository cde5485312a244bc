// The Layer menu.
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void layer_menu(App&, const WindowBodies&) {}

}  // namespace morv
