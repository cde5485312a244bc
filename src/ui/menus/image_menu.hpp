// The Image menu's document size submenu; the menu itself is drawn by
// image_menu (menu_bar.hpp).
#pragma once

#include <vector>

#include "app/commands/document/image_menu_commands.hpp"

namespace morv {

class App;

// One nested submenu per group of named sizes.
void document_size_menu(App& app);
// One entry per size: a click sets the canvas to it, content centred.
void document_size_group_items(const std::vector<DocumentSizePreset>& presets, App& app);

}  // namespace morv
