// Items 3 to 5 of the File menu: "Ouvrir… (⌘O)" / "Open… (⌘O)", the "Ouvrir
// récent" / "Open recent" submenu and "Enregistrer le projet (⌘S)" / "Save
// project (⌘S)". The menu bar's File menu body calls
// show_file_menu_project_items at their place; each item closes the menu.
#pragma once

#include <string>
#include <vector>

namespace morv {

class App;

// Draws the three items inside the open File menu. The recent projects are
// read from the settings file on every frame the menu is drawn.
void show_file_menu_project_items(App& app);

// The "Open recent" entry: disabled when `enabled` is false, otherwise a
// submenu of open_recent_entries.
void open_recent_menu(bool enabled, const std::vector<std::string>& paths, App& app);
// One entry per path in list order, labelled with the file name, the whole
// path as its hover text; a click opens the project.
void open_recent_entries(const std::vector<std::string>& paths, App& app);

}  // namespace morv
