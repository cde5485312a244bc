// How the editor tells the user that the settings could not be written: one
// text for every App-level caller (language switch, shortcuts, presets,
// profiles, recent projects, panel width, theme, tool strip).
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace morv {

class App;

// "Impossible d'enregistrer les réglages : {detail}" / "Couldn't save the
// settings : {detail}", in the current language.
std::string settings_save_failure(std::string_view detail);

// A failed write goes to the status line with the error flag; a successful
// one leaves the status line alone.
void report_settings_save(App& app, const Status& saved);

// For a write that follows a command whose own outcome is on the status line
// (a project saved or opened, a panel command of the frame): a failure joins
// that outcome after " · " with the error flag, so that a success is not
// replaced by a failure (once: a line that already ends with it keeps it).
// With no message yet, the failure text alone.
void report_settings_save_after_command(App& app, const Status& saved);

}  // namespace morv
