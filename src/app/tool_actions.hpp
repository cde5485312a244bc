// Choosing the current tool and folding the tool strip's groups.
#pragma once

#include <string>

#include "app/tool.hpp"

namespace morv {

class App;

// Makes `tool` current; another tool than the current one first ends every
// gesture (end_gestures). Pencil also applies the built-in "Crayon fin" /
// "Fine pencil" brush, also when it already is the current tool.
void choose_tool(App& app, Tool tool);

// Collapses an open group of the tool strip or opens a collapsed one, then
// writes the whole set to the settings key "collapsed_toolbar_groups" at once.
// A failed write is reported; the change holds for the session all the same.
void toggle_toolbar_group(App& app, const std::string& group_id);

}  // namespace morv
