// The one list of the 31 tools: their groups on the tool strip, names and
// descriptions in both languages, colours, glyphs and shortcut keys. The tool
// strip, the status bar and the documentation's tool guide read it.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "app/tool.hpp"
#include "prefs/keybindings.hpp"
#include "model/types.hpp"

namespace morv {

// Texts point at static data; they are picked in the language current when
// tool_descriptions() is called.
struct ToolEntry {
  std::string_view name;  // with the default shortcut letter for a bindable tool: "Select (V)"
  Tool tool = Tool::Select;
  std::string_view description;
};

struct ToolGroup {
  std::string_view id;  // stable English key, stored in collapsed_toolbar_groups
  std::string_view title;
  std::vector<ToolEntry> entries;
};

inline constexpr size_t kToolGroupCount = 7;
// The group drawn as one button with a popup; it never collapses.
inline constexpr std::string_view kShapesGroupId = "shapes";

// The seven groups in strip order, every tool in exactly one of them.
std::vector<ToolGroup> tool_descriptions();

// Opaque.
Rgba tool_colour(Tool tool);
// Code point in the filled icon font.
char32_t tool_glyph(Tool tool);
// The twelve tools with a single-key shortcut; none for the others.
std::optional<BindableTool> tool_binding(Tool tool);

bool is_shape_tool(Tool tool);

}  // namespace morv
