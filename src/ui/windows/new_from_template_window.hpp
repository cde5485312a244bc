// The body of the New from template window: the starter templates, then one
// row of buttons per group of document size presets, then Cancel. The host
// makes the new document after the body; a template pick wins over a size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/commands/document/image_menu_commands.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

inline constexpr float kSizeButtonWidth = 150.0f;
inline constexpr float kSizeButtonHeight = 40.0f;

void new_from_template_window(App& app, NewFromTemplateResults& results);
// One button per starter template, in their order; a click fills the pick.
void starter_template_buttons(App& app, std::optional<PickedTemplate>& picked_template);
// One button per preset of a group, in order; a click fills the pick.
void document_size_buttons(App& app, const std::vector<DocumentSizePreset>& presets,
                           std::optional<PickedSize>& picked_size);

// A button's text: the name, a line break, then "W×H".
std::string size_button_label(std::string_view name, uint32_t width, uint32_t height);

}  // namespace morv
