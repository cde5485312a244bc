// The Image menu.
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void image_menu(App&, const WindowBodies&) {}

}  // namespace morv
