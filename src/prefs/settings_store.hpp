// The settings file: where it lies, loading with its fallback to the defaults,
// the write of a whole value and the merge of one editor's change into the
// file. The running editor keeps its copy in memory and writes it only
// through its background writer (prefs/kept_settings.hpp), which calls
// save_settings.
//
// Three guarantees hold for every write: the file is replaced
// atomically; a file that exists but cannot be read or parsed is first copied
// to "settings.json.bad" (replacing an older copy), so a bad edit or a damaged
// file never silently turns into defaults; a failed write comes back as the
// OS error text for the caller to show. Without a configuration folder (no
// usable HOME and no XDG_CONFIG_HOME) nothing is ever written and the writes
// succeed without effect. The folder is made private (0700) when created.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/os/env.hpp"
#include "platform/os/file_stamp.hpp"
#include "prefs/settings_change.hpp"
#include "prefs/settings.hpp"
#include "base/result.hpp"

namespace morv {

inline constexpr size_t kMaxRecentProjects = 8;

// "settings.json" in the per-user configuration folder (Env::user_folder);
// none when that folder has no path.
std::optional<std::string> settings_path(const Env& env = process_env());

// The file's settings, or the defaults when there is no path or the file is
// missing, unreadable, not UTF-8 or refused by the reader. Never fails.
Settings load_settings(const Env& env = process_env());

// Writes `settings` as the whole file at a path settings_path gave, creating
// its folder; none writes nothing.
Status save_settings_at(const std::optional<std::string>& path, const Settings& settings);

// The file as one write left it or one look found it.
struct SettingsSeen {
  std::optional<Settings> settings;  // none without a path or a good file: nothing to follow
  FileStamp stamp;                   // of the file as read, before any write
  bool wrote = false;                // the file was replaced since `stamp`
};

// Reads the file again, lays `change` over what it holds (merged_settings)
// and writes the result as save_settings_at does, under a lock file beside
// it, so that two editors' changes merge key by key. A change that alters
// nothing the file holds writes nothing; an empty one is only a look.
Result<SettingsSeen> save_settings(const std::optional<std::string>& path,
                                   const SettingsChange& change);

// Moves `path` to the front (texts compared byte for byte) and keeps at most
// kMaxRecentProjects entries.
void put_recent_project(Settings& settings, const std::string& path);

}  // namespace morv
