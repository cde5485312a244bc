// The "Session recovery" window shown at start while copies left by editors
// that ended without a save wait: with one copy a question and two buttons,
// with several a row for each, newest first. The frame's stage 4,
// restore_from_recovery (app/frame_stages.hpp), draws it and hands the
// button clicked to app/files/autosave.hpp, which carries the answer out.
#pragma once

#include <cstddef>
#include <optional>

namespace morv {

class App;

// The clicks of one frame, by the index of the copy in App::recovery.left.
struct RecoveryAnswer {
  std::optional<size_t> discard;
  std::optional<size_t> restore;
};

// The floating window, centred on the application window like the other
// floating windows, sized to its content, without a close button: its
// buttons are the only way out.
RecoveryAnswer show_recovery_window(App& app);

// The window's body: the wrapped question, a separator line, the buttons;
// with several copies, a line for each copy and its buttons under them.
void recovery_prompt(App& app, RecoveryAnswer& answer);
// "Ignorer" / "Discard", then "Restaurer" / "Restore", on one row, for the
// copy `index`.
void recovery_prompt_buttons(App& app, size_t index, RecoveryAnswer& answer);

}  // namespace morv
