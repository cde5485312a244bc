// The Text tool's click, which edits the text item under it or places a new
// one, and the end of an in-place edit, which records the typing.
#pragma once

#include "model/types.hpp"

namespace morv {

class App;

// Ends the edit in progress, then starts editing the topmost text item of the
// active layer whose turned box holds p, or places a new empty item at p and
// edits it. The placed item is no undo step and moves no revision until its
// edit ends with text in it.
void text_tool_click(App& app, Vec2 p);

// Ends in-place editing. An item this edit placed becomes one "Text" step
// with what was typed, or goes without a trace when left blank (its z given
// back). An existing item left blank goes through an undo step; a changed
// text is recorded as a "Text" snapshot. A kept item of the active layer
// becomes the selection. Nothing happens when no item is edited.
void end_text_edit(App& app);

}  // namespace morv
