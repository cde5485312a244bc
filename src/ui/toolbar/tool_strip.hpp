// The tool strip under the menu bar: the seven tool groups, each behind a
// small collapse button, with one square button per tool; the shapes group is
// one button that opens a popup of the six shape tools.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/tool.hpp"
#include "model/types.hpp"
#include "ui/toolbar/tool_table.hpp"

namespace morv {

class App;

inline constexpr float kToolButtonWidth = 34.0f;
inline constexpr float kToolButtonHeight = 30.0f;

// The whole strip, inside the wrapping row that the top area provides.
void show_toolbar(App& app);

// One tool button; a click makes the tool current (Pencil also applies its
// brush). Returns whether it was clicked.
bool tool_button(App& app, Tool tool, std::string_view name, std::string_view description);

// One tool_button per entry, in order, in a wrapping row that ends at the
// screen x `right_x`; returns whether one was clicked.
bool show_tool_group_buttons(App& app, std::span<const ToolEntry> entries, float right_x);

// Straight colours of a tool button in its state.
struct ToolButtonLook {
  Rgba fill;
  Rgba glyph;
};
ToolButtonLook tool_button_look(Tool tool, bool current, bool hovered);

// "name — description", and for a bindable tool a second line naming the key
// bound to it now: "Raccourci : KEY" / "Shortcut : KEY".
std::string tool_hover_text(const App& app, Tool tool, std::string_view name,
                            std::string_view description);

// The collapse button's hover text: the title, a space and, when collapsed,
// "(replié)" / "(collapsed)".
std::string group_hover_text(std::string_view title, bool collapsed);

}  // namespace morv
