// In-place text editing on the canvas: how an edit session ends.
#pragma once

namespace morv {

class App;

// Ends in-place editing: a blank edited item is removed from every layer,
// any other becomes the selection. Nothing happens when no item is edited.
void end_text_edit(App& app);

}  // namespace morv
