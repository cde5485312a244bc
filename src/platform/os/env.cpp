#include "platform/os/env.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/os/file_io.hpp"
#include "base/text_util.hpp"

namespace morv {

std::optional<std::string> Env::home_folder() const {
  auto home = get("HOME");
  if (!home || home->empty()) return std::nullopt;
  return home;
}

namespace {

bool is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joined(std::string base, std::string_view name) {
  if (base.empty() || base.back() != '/') base += '/';
  base += name;
  return base;
}

// XDG_<KIND>_DIR="…" from user-dirs.dirs: a shell assignment whose value is
// "$HOME/…" or an absolute path, with "\\" escaping the next character. Other
// forms are not ours to guess at.
std::optional<std::string> folder_from_user_dirs(std::string_view text, std::string_view variable,
                                                 const std::optional<std::string>& home) {
  const std::string key = std::string(variable) + "=\"";
  std::optional<std::string> found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (!home) continue;
      value = *home + value.substr(5);
    } else if (!value.starts_with('/')) {
      continue;
    }
    found = std::move(value);  // the last assignment wins, as in the shell
  }
  return found;
}

// One of the desktop's named folders (XDG_DESKTOP_DIR, XDG_PICTURES_DIR):
// from user-dirs.dirs, else from the environment variable of that name; none
// when neither names an absolute path to an existing directory.
std::optional<std::string> named_user_folder(const Env& env, std::string_view variable,
                                             const std::optional<std::string>& user_dirs) {
  const std::optional<std::string> home = env.home_folder();
  std::optional<std::string> named;
  if (user_dirs) named = folder_from_user_dirs(*user_dirs, variable, home);
  if (!named) {
    if (auto var = env.get(variable); var && var->starts_with('/')) named = std::move(var);
  }
  if (named && named->starts_with('/') && is_directory(*named)) return named;
  return std::nullopt;
}

// Exports land where the user will look for them and where the status line
// can name them by an absolute path, never in the folder the editor happened
// to be started from.
std::optional<std::string> desktop_folder(const Env& env) {
  const std::optional<std::string> home = env.home_folder();
  std::optional<std::string> config_base;
  if (auto xdg = env.get("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) {
    config_base = std::move(*xdg);
  } else if (home) {
    config_base = joined(*home, ".config");
  }
  std::optional<std::string> user_dirs;
  if (config_base) {
    if (auto text = read_whole_file(joined(*config_base, "user-dirs.dirs"), 1 << 16)) {
      user_dirs = std::move(*text);
    }
  }
  if (auto desktop = named_user_folder(env, "XDG_DESKTOP_DIR", user_dirs)) return desktop;
  const bool usable_home = home && home->starts_with('/');
  if (usable_home) {
    if (std::string fallback = joined(*home, "Desktop"); is_directory(fallback)) return fallback;
  }
  if (auto pictures = named_user_folder(env, "XDG_PICTURES_DIR", user_dirs)) return pictures;
  if (usable_home && is_directory(*home)) return home;
  return std::nullopt;
}

// A folder of ours made by mkdtemp is trusted again only while it is still
// a real directory of this user that nobody else may open.
bool still_private(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 0077) == 0;
}

std::optional<std::string> private_temp_folder(const Env& env) {
  if (auto runtime = env.get("XDG_RUNTIME_DIR");
      runtime && runtime->starts_with('/') && is_directory(*runtime)) {
    return joined(*runtime, "morvantine");
  }
  std::string base = "/tmp";
  if (auto tmp = env.get("TMPDIR"); tmp && tmp->starts_with('/') && is_directory(*tmp)) {
    base = *tmp;
  }
  // One folder per run (per base folder, so that tests with their own TMPDIR
  // get their own), made again only when it went away.
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> made;
  std::lock_guard lock(mutex);
  if (auto it = made.find(base); it != made.end() && still_private(it->second)) return it->second;
  std::string pattern = joined(base, "morvantine-XXXXXX");
  if (!mkdtemp(pattern.data())) return std::nullopt;  // mkdtemp makes it 0700
  made[base] = pattern;
  return pattern;
}

}  // namespace

std::optional<std::string> Env::user_folder(Folder which) const {
  if (which == Folder::Desktop) return desktop_folder(*this);
  if (which == Folder::PrivateTemp) return private_temp_folder(*this);
  const bool config = which == Folder::Config;
  std::string base;
  if (auto xdg = get(config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME"); xdg && xdg->starts_with('/')) {
    base = std::move(*xdg);
  } else if (auto home = home_folder()) {
    base = std::move(*home);
    if (base.back() != '/') base += '/';
    base += config ? ".config" : ".local/state";
  } else {
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  return base + "morvantine";
}

void remove_stale_user_files(const Env& env) {
  for (Env::Folder which : {Env::Folder::Config, Env::Folder::State}) {
    if (auto folder = env.user_folder(which)) remove_stale_temporary_files(*folder);
  }
}

std::optional<std::string> ProcessEnv::get(std::string_view name) const {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (!value) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

const Env& process_env() {
  static const ProcessEnv env;
  return env;
}

std::optional<std::string> FakeEnv::get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end() || !is_valid_utf8(it->second)) return std::nullopt;
  return it->second;
}

}  // namespace morv
