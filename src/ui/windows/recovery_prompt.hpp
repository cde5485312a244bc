// The "Session recovery" window shown at start after an abnormal end: a
// question and two buttons. The frame's stage 4, restore_from_recovery
// (app/frame_stages.hpp), draws it and hands the button clicked to
// app/files/autosave.hpp, which carries the answer out.
#pragma once

namespace morv {

class App;

// The clicks of one frame.
struct RecoveryAnswer {
  bool discard_clicked = false;
  bool restore_clicked = false;
};

// The floating window, centred on the application window like the other
// floating windows, sized to its content, without a close button: its two
// buttons are the only way out.
RecoveryAnswer show_recovery_window(App& app);

// The window's body: the wrapped question, a separator line, the buttons.
void recovery_prompt(App& app, bool& discard_clicked, bool& restore_clicked);
// "Ignorer" / "Discard", then "Restaurer" / "Restore", on one row.
void recovery_prompt_buttons(App& app, bool& discard_clicked, bool& restore_clicked);

}  // namespace morv
