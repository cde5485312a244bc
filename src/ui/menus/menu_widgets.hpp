// Menu entries recorded for the widget trace, shared by the editor's menus:
// each records its label, rectangle and enabled state, and the hover text it
// shows, so headless tests and window scripts can find and press it.
#pragma once

#include <functional>
#include <string_view>

namespace morv {

class App;

// A command entry labelled `label` (a "##id" suffix keeps equal labels apart
// and is not recorded); true in the frame of its click. A disabled entry is
// greyed and never clicked; its hover text still shows.
bool menu_entry(App& app, std::string_view label, bool enabled = true,
                std::string_view hover = {});

// An entry that opens a submenu; `body` runs while the submenu is open.
void submenu_entry(App& app, std::string_view label, bool enabled,
                   const std::function<void()>& body, std::string_view hover = {});

}  // namespace morv
