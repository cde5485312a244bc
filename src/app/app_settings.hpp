// The running editor's settings: one kept copy (prefs/kept_settings.hpp),
// made from the file when the App starts, changed in place by the setters
// below and merged into the file key by key in the background; the frame
// reports a failed write, writes it again after a while and follows another
// editor's writes, and the exit writes what is still pending.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/i18n.hpp"
#include "prefs/settings.hpp"
#include "prefs/settings_change.hpp"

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

// Edits the kept copy and has the `keys` named written, with whatever the
// edit did to the pending saves; never waits.
void change_settings(App& app, SettingsKeys keys, const std::function<void(Settings&)>& edit);

// The settings store's setters: each replaces its one key.
void set_palette(App& app, const std::vector<Rgb>& palette);
void set_brush_presets(App& app, const std::vector<BrushPreset>& presets);
void set_style_presets(App& app, const std::vector<StylePreset>& presets);
void set_export_profiles(App& app, const std::vector<ExportProfile>& profiles);
void save_shortcuts(App& app, const Keybindings& bindings);
void set_collapsed_toolbar_groups(App& app, const std::vector<std::string>& groups);
void set_layers_panel_width(App& app, float width);
void set_theme(App& app, const std::string& theme);
// put_recent_project's rule on the stored list.
void add_recent_project(App& app, const std::string& path);
// Every frame: reports a failed write after whatever the status line says
// (report_settings_save_after_command), and has the App's palette and preset
// and profile lists follow another editor's writes.
void collect_settings_writes(App& app);
// Waits until every change is written, writing once more what a failed
// write left, and reports as collect_settings_writes: the exit, and tests
// that read the file. The failure, if the write still fails.
std::optional<std::string> flush_settings(App& app);

// Switches the process-wide language first, so that a failed write still
// changes the running editor, then stores its "lang" (language_setting); a
// settings failure on the status line is told again in the new language.
void set_language(App& app, Language language);

}  // namespace morv
