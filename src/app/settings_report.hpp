// How the editor tells the user that the settings could not be written: one
// text for every App-level caller (language switch, shortcuts, presets,
// profiles, recent projects, panel width, theme, tool strip).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace morv {

class App;

// "Impossible d'enregistrer les réglages : {detail}" / "Couldn't save the
// settings : {detail}", in the current language.
std::string settings_save_failure(std::string_view detail);

// A settings failure on the status line, told in another language before a
// switch, told again in the current one.
void retell_settings_failure(App& app);

// For a background write, which ends after the command that asked for it
// has put its own outcome on the status line (a project saved or opened, a
// profile stored): a failure joins that outcome after " · " with the error
// flag, so that a success is not replaced by a failure (once: a line that
// already ends with it keeps it). With no message yet, the failure text alone.
void report_settings_save_after_command(App& app, const Status& saved);

}  // namespace morv
