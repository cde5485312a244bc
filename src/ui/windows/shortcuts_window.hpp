// The body of the Keyboard shortcuts window: the twelve tool keys and the
// six command shortcuts, each with a button that arms a key capture (the
// per-frame step binds the next key press), a reset to the defaults and a
// close button.
#pragma once

#include <string_view>

#include "prefs/keybindings.hpp"

namespace morv {

class App;

// Draws the body for one frame and carries out its buttons. Close and
// "Reset to defaults" end any pending capture.
void show_shortcuts_window(App& app);

// One row per tool in the order of BindableTool: its label and a button with
// its key's name, or "Press a key…" while that tool waits for one.
void show_tool_key_rows(App& app);

// Likewise per command; the button reads ⌘, ⇧ when Shift is bound, then the
// key's name, shown as this platform writes chords ("Ctrl+Shift+I").
void show_command_key_rows(App& app);

// The row labels in the current language.
std::string_view tool_key_label(BindableTool tool);
std::string_view command_key_label(ShortcutCommand command);

}  // namespace morv
