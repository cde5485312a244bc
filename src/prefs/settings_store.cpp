#include "prefs/settings_store.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/os/file_io.hpp"
#include "platform/os/file_lock.hpp"
#include "prefs/settings_json.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

constexpr std::string_view kBadSuffix = ".bad";
constexpr std::string_view kLockSuffix = ".lock";

// The settings file as found before a write.
struct OnDisk {
  enum class State : uint8_t { Missing, Good, Bad };
  State state = State::Missing;
  Settings settings;                 // parsed when Good, the defaults otherwise
  std::optional<std::string> bytes;  // a Bad file's content, when it could be read
};

OnDisk read_settings_file(const std::string& path) {
  OnDisk found;
  auto bytes = read_whole_file(path);
  if (!bytes) {
    // Present but unreadable (a folder, an I/O error) is not the same as
    // missing: it must not be replaced without a copy.
    if (file_exists(path)) found.state = OnDisk::State::Bad;
    return found;
  }
  if (is_valid_utf8(*bytes)) {
    if (auto parsed = deserialize_settings(*bytes)) {
      found.state = OnDisk::State::Good;
      found.settings = std::move(*parsed);
      return found;
    }
  }
  found.state = OnDisk::State::Bad;
  found.bytes = std::move(*bytes);
  return found;
}

Status os_error() { return Error{std::strerror(errno)}; }

// The copy is complete before the new file replaces the old one, so at every
// moment one of them holds the user's bytes.
Status keep_bad_copy(const std::string& path, const OnDisk& before) {
  const std::string bad_path = path + std::string(kBadSuffix);
  if (before.bytes) return write_file_atomically(bad_path, *before.bytes, NewFileMode::Private);
  // Bytes that cannot be read cannot be copied: move the file itself aside.
  if (std::rename(path.c_str(), bad_path.c_str()) != 0) return os_error();
  return Status::success();
}

Status write_settings_file(const std::string& path, const Settings& settings,
                           const OnDisk& before) {
  if (auto made = create_private_folders(path.substr(0, path.find_last_of('/'))); !made) return made;
  if (before.state == OnDisk::State::Bad) {
    if (auto kept = keep_bad_copy(path, before); !kept) return kept;
  }
  return write_file_atomically(path, serialize_settings(settings), NewFileMode::Private);
}

// Another editor holds it for one read and write: waited for a few seconds
// at most, after which the merge goes on unguarded rather than not at all.
FileLock merge_lock(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    FileLock lock(path);
    if (lock.state() != FileLock::State::InUse || std::chrono::steady_clock::now() >= until) {
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Only a good file is followed: a damaged or missing one must not turn the
// editor's settings into defaults.
SettingsSeen read_stamped(const std::string& path) {
  SettingsSeen seen{.stamp = file_stamp(path)};
  OnDisk found = read_settings_file(path);
  if (found.state == OnDisk::State::Good) seen.settings = std::move(found.settings);
  return seen;
}

}  // namespace

std::optional<std::string> settings_path(const Env& env) {
  auto folder = env.user_folder(Env::Folder::Config);
  if (!folder) return std::nullopt;
  return *folder + "/settings.json";
}

Settings load_settings(const Env& env) {
  const auto path = settings_path(env);
  if (!path) return Settings{};
  return read_settings_file(*path).settings;
}

Status save_settings_at(const std::optional<std::string>& path, const Settings& settings) {
  if (!path) return Status::success();
  return write_settings_file(*path, settings, read_settings_file(*path));
}

Result<SettingsSeen> save_settings(const std::optional<std::string>& path,
                                   const SettingsChange& change) {
  if (!path) return SettingsSeen{};
  // A look needs no lock: the file is only ever replaced whole.
  if (change.empty()) return read_stamped(*path);
  if (auto made = create_private_folders(path->substr(0, path->find_last_of('/'))); !made) {
    return Error{made.error()};
  }
  // Another editor's read, merge and write must not fall between ours. The
  // lock file stays: removing it would let two editors lock two files.
  const FileLock lock = merge_lock(*path + std::string(kLockSuffix));
  // Stamped before the read: a write by another editor in between only
  // makes the next look read the file once more.
  SettingsSeen seen{.stamp = file_stamp(*path)};
  const OnDisk before = read_settings_file(*path);
  Settings merged = merged_settings(before.settings, change);
  if (before.state != OnDisk::State::Good || merged != before.settings) {
    if (auto written = write_settings_file(*path, merged, before); !written) {
      return Error{written.error()};
    }
    seen.wrote = true;
  }
  seen.settings = std::move(merged);
  return seen;
}

void put_recent_project(Settings& settings, const std::string& path) {
  auto& recent = settings.recent_projects;
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > kMaxRecentProjects) recent.resize(kMaxRecentProjects);
}

}  // namespace morv
