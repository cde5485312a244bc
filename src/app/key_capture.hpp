// Rebinding a tool key or a command shortcut: the first key press after a
// click in the Keyboard shortcuts window becomes the new binding.
#pragma once

#include "prefs/keybindings.hpp"

namespace morv {

class App;

// Runs the pending capture (`rebinding_command` first, else `rebinding_tool`)
// on this frame's key presses. The per-frame step calls it instead of its
// shortcut stage while either is set, so the captured press (Ctrl+Z
// included) runs no command. The first press of the frame decides, with its
// own Shift state: Escape ends the capture without change; a reserved key
// without Shift ends a command capture with a status message; any other key
// is bound, the first other entry holding that exact binding takes the old
// one in exchange, and the bindings are saved. Without a press the capture
// stays pending.
void handle_key_capture(App& app, const KeyInput& input);

// Both maps back to their defaults, saved. Ending a pending capture is the
// caller's part (the window's button does both).
void reset_shortcuts_to_defaults(App& app);

}  // namespace morv
