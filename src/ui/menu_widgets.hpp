// Menu entries recorded for the widget trace, shared by the editor's menus.
#pragma once

#include <string_view>

namespace morv {

class App;

// A menu entry labelled `label`; true in the frame of its click.
bool recorded_menu_item(App& app, std::string_view label);

}  // namespace morv
