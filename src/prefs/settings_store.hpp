// The settings file: where it lies, loading with its fallback to the defaults,
// and every write as one read-modify-write of the whole file. Nothing is kept
// in memory between calls.
//
// Every write goes through update_settings (save_settings shares its last
// step), so three guarantees hold for all of them: the file is replaced
// atomically; a file that exists but cannot be read or parsed is first copied
// to "settings.json.bad" (replacing an older copy), so a bad edit or a damaged
// file never silently turns into defaults; a failed write comes back as the
// OS error text for the caller to show. Without a configuration folder (no
// usable HOME and no XDG_CONFIG_HOME) nothing is ever written and the writes
// succeed without effect. The folder is made private (0700) when created.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keybindings.hpp"
#include "platform/os/env.hpp"
#include "prefs/settings.hpp"
#include "result.hpp"

namespace morv {

inline constexpr size_t kMaxRecentProjects = 8;

// "settings.json" in the per-user configuration folder (Env::user_folder);
// none when that folder has no path.
std::optional<std::string> settings_path(const Env& env = process_env());

// The file's settings, or the defaults when there is no path or the file is
// missing, unreadable, not UTF-8 or refused by the reader. Never fails.
Settings load_settings(const Env& env = process_env());

// Writes `settings` as the whole file, creating its folder.
Status save_settings(const Settings& settings, const Env& env = process_env());

// Loads the file (defaults when it cannot be used), lets `change` edit the
// value and writes it back.
Status update_settings(const Env& env, const std::function<void(Settings&)>& change);

// One key each; the caller passes the whole new value.
Status set_palette(const std::vector<Rgb>& palette, const Env& env = process_env());
Status set_style_presets(const std::vector<StylePreset>& presets, const Env& env = process_env());
Status set_brush_presets(const std::vector<BrushPreset>& presets, const Env& env = process_env());
Status set_export_profiles(const std::vector<ExportProfile>& profiles,
                           const Env& env = process_env());
// Moves `path` to the front (texts compared byte for byte) and keeps at most
// kMaxRecentProjects entries.
Status add_recent_project(const std::string& path, const Env& env = process_env());
// A project save to `path` starts (added once) or ends, whatever its outcome.
Status add_pending_save(const std::string& path, const Env& env = process_env());
Status remove_pending_save(const std::string& path, const Env& env = process_env());
// Replaces "shortcuts" as a whole by the 18 ids of `bindings`.
Status save_shortcuts(const Keybindings& bindings, const Env& env = process_env());

}  // namespace morv
