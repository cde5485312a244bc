// The running editor's settings: one kept copy (prefs/kept_settings.hpp),
// made from the file when the App starts, changed in place by every command
// that stores a preference and written in the background; the frame reports
// a failed write, and the exit writes what is still pending.
#pragma once

#include <functional>

#include "base/i18n.hpp"
#include "prefs/settings.hpp"

namespace morv {

class App;
class KeptSettings;

// Made from `loaded` (the file as read at start), writing to the settings
// file of App::env; replaces any earlier copy.
void keep_settings(App& app, Settings loaded);
// The kept copy; read from the file of App::env the first time when
// keep_settings was never called (an App made without app_new).
KeptSettings& kept_settings(App& app);
const Settings& settings_of(App& app);

// Edits the kept copy and has it written; never waits.
void change_settings(App& app, const std::function<void(Settings&)>& edit);
// Every frame: reports a failed write after whatever the status line says
// (report_settings_save_after_command).
void collect_settings_writes(App& app);
// Waits until every change is written, reporting as collect_settings_writes:
// the exit, and tests that read the file.
void flush_settings(App& app);

// Switches the process-wide language first, so that a failed write still
// changes the running editor, then stores its "lang" (language_setting).
void switch_language(App& app, Language language);

}  // namespace morv
