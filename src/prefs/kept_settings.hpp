// The settings as the running editor keeps them: read once at start, changed
// in place, and merged into the file key by key by a background job after
// each change, so that two editors on one home never undo each other.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "jobs/newest_value_writer.hpp"
#include "platform/os/file_stamp.hpp"
#include "prefs/settings.hpp"
#include "prefs/settings_change.hpp"
#include "prefs/settings_store.hpp"

namespace morv {

// Lays one change over the file (the editor's: save_settings), on the writer's job.
using SettingsWrite = std::function<Result<SettingsSeen>(const SettingsChange&)>;

// A write that failed is tried again after this long when no change comes first.
inline constexpr double kSettingsRetrySeconds = 3.0;
// How often the file is looked at for another editor's writes.
inline constexpr double kSettingsLookSeconds = 1.0;

// Each change names the keys it replaces and hands every key changed since
// the last write that succeeded to a newest-value writer: one write at a
// time, the file only ever moving forward, changes made while a write runs
// written together by the next one. A failed write leaves its keys to be
// written again, by the next change, by collect once kSettingsRetrySeconds
// passed, or by flush. Keys this editor has not changed since its last
// successful write follow the file as the writer last read it, and the file
// is looked at again (through `stamp`, on the owner's thread, at most once
// every kSettingsLookSeconds) for another editor's writes. Every member
// belongs to the owner's thread; `on_end` runs on the writer's once it has
// written the last change (a repaint request, so that collect soon tells a
// failure).
class KeptSettings {
 public:
  // `stamp` none: the file is never looked at (no settings path).
  KeptSettings(Settings loaded, SettingsWrite write, std::function<FileStamp()> stamp = {},
               std::function<void()> on_end = {});
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;
  // Writes the last change (the writer's end); a failure then has nobody to
  // tell.
  ~KeptSettings() = default;

  const Settings& value() const { return settings_; }
  // Edits the kept value and has `keys` written, with whatever the edit did
  // to the pending saves; never waits.
  void change(SettingsKeys keys, const std::function<void(Settings&)>& edit);
  // Every frame, `now` on a monotonic clock: takes in what the writer saw,
  // writes a failed change again or looks at the file when it is time. The
  // latest failure since the last collect or flush, if any; never waits.
  std::optional<std::string> collect(double now);
  // Waits for the writer, writes once more what a failed write left, and
  // tells that write's failure; none when everything is in the file.
  std::optional<std::string> flush();
  // A change not yet written, or a write still running.
  bool writing() const { return writer_.writing(); }
  // Whether the kept value took another editor's values since the last call.
  bool take_followed() { return std::exchange(followed_, false); }

 private:
  struct Tagged {
    uint64_t generation = 0;
    SettingsChange change;
  };
  // What the writer last saw, for the owner to take in.
  struct Landed {
    std::mutex mutex;
    std::optional<std::pair<uint64_t, SettingsSeen>> seen;  // guarded
  };

  bool unwritten() const;
  void hand_over();
  void take_seen();
  void follow(const Settings& file);

  Settings settings_;
  const std::function<FileStamp()> stamp_;
  uint64_t generation_ = 0;  // of the last change
  uint64_t written_ = 0;     // every change up to this one is in the file
  std::array<uint64_t, kSettingsKeyCount> changed_at_{};
  std::vector<std::pair<uint64_t, PendingSaveEdit>> pending_edits_;  // not yet written
  std::optional<FileStamp> known_stamp_;  // none: read the file at the next look
  double next_look_ = 0.0;
  std::optional<double> retry_at_;
  bool followed_ = false;
  Landed landed_;
  // Last: destroyed first, it writes what is pending.
  NewestValueWriter<Tagged> writer_;
};

}  // namespace morv
