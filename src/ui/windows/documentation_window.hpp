// The built-in help: the product's name and subtitle, three explanatory
// sections, a guide to every tool of the tool table and the eraser's modes.
// Every text is French whatever the interface language, except Close and the
// tool names and descriptions. Each collapsible section keeps its open state
// in the toolkit under its fixed title, and starts closed.
#pragma once

#include <string_view>

#include "ui/toolbar/tool_table.hpp"

namespace morv {

class App;

inline constexpr float kDocumentationMinWidth = 460.0f;

// A scroll area around documentation_text.
void documentation_window(App& app);
// The page, top to bottom, Close at the end.
void documentation_text(App& app);

// The bodies of the explanatory sections (documentation_text.cpp).
void documentation_why_section(App& app);
void documentation_touch_section(App& app);
void documentation_technology_section(App& app);
void documentation_eraser_section(App& app);
// The guide paragraph under "Guide des outils".
std::string_view documentation_guide_intro();
// "Pourquoi C++ ?": titled after the language the editor is written in.
inline constexpr std::string_view kDocumentationTechnologyTitle = "Pourquoi C++ ?";

// One group's tools, each row followed by 6 points of space.
void documentation_tool_guide(App& app, const ToolGroup& group);
// The tool's glyph in its colour on a tinted 26 × 24 square, then its texts.
void documentation_tool_row(App& app, const ToolEntry& entry);
// The square's fill: the tool's colour at about 22 % opacity. It is defined
// premultiplied (each channel × 0.22 rounded, alpha 56); the toolkit blends
// straight alpha, so this is the straight colour that gives the same result.
Rgba documentation_tool_tint(Rgba tool_colour);
// The name in the strong style, the description plain below it.
void documentation_tool_row_text(App& app, const ToolEntry& entry);

// Shared by both files: a wrapped plain paragraph, a strong label, and
// vertical space of `points` beyond the usual spacing.
void documentation_paragraph(App& app, std::string_view text);
void documentation_strong(App& app, std::string_view text);
void documentation_space(float points);

}  // namespace morv
