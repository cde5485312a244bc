// The Text tool's click, which edits the text item under it or places a new
// one, and the end of an in-place edit, which records the typing.
#pragma once

#include "model/types.hpp"

namespace morv {

class App;

// Ends the edit in progress, then starts editing the topmost text item of the
// active layer whose turned box holds p, or places a new empty item at p
// (one "Text" undo step) and edits it.
void text_tool_click(App& app, Vec2 p);

// Ends in-place editing. A blank item goes: with its own AddText when this
// edit created it and nothing was recorded since, otherwise through an undo
// step. A changed text is folded into the AddText that created the item, or
// recorded as a "Text" snapshot. A kept item of the active layer becomes the
// selection. Nothing happens when no item is edited.
void end_text_edit(App& app);

}  // namespace morv
