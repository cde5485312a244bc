// The File menu.
#include "ui/file_menu_project.hpp"
#include "ui/toolbar/menu_bar.hpp"

namespace morv {

void file_menu(App& app, const WindowBodies&) { show_file_menu_project_items(app); }

}  // namespace morv
