// Whether a text field owns the keyboard: the one answer the keyboard
// commands and the canvas's keys read.
#pragma once

#include "imgui.h"
#include "platform/gui/frame_input.hpp"

namespace morv {

class App;

// True while any text field has the keyboard: the toolkit's active item is a
// text field (a hex or numeric field, the font search, a preset or selection
// name, one typed into by a Ctrl+click on a slider), the window reported
// one, or a field the editor opened is still taking the focus, which the
// toolkit gives only a frame or two later (a layer's name, the text edited
// on the canvas, a key being captured for a shortcut). Then no tool letter,
// chord or canvas key acts: the field has its letters, its clipboard keys,
// its undo, Escape and Enter.
bool text_field_has_keyboard(const App& app, const FrameInput& input);

// For a field the editor asked the toolkit to focus, called just before the
// field is drawn with the field's id: the toolkit focuses it a frame after
// it is asked, and the letters typed meanwhile would be lost. They are kept
// in the current window's storage until the field has the focus, and handed
// to it ahead of the next frame's own.
void keep_typing_for_field(ImGuiID field);

}  // namespace morv
