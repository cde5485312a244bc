// The settings as the running editor keeps them: read once at start, changed
// in place, and written whole by a background job after each change.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "jobs/newest_value_writer.hpp"
#include "prefs/settings.hpp"

namespace morv {

// Writes one whole value (the editor's: save_settings_at).
using SettingsWrite = std::function<Status(const Settings&)>;

// Each change hands a copy of the kept value to a newest-value writer: one
// write at a time, the file only ever moving forward through the changes,
// never back to an older value; changes made while a write runs are written
// together by the next one. flush writes the last change before it returns,
// so nothing is lost at exit. Every member belongs to the owner's thread;
// `on_end` runs on the writer's once it has written the last change (a
// repaint request, so that collect soon tells a failure).
class KeptSettings {
 public:
  KeptSettings(Settings loaded, SettingsWrite write, std::function<void()> on_end = {});
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;
  // Writes the last change (the writer's end); a failure then has nobody to
  // tell.
  ~KeptSettings() = default;

  const Settings& value() const { return settings_; }
  // Edits the kept value and has it written; never waits.
  void change(const std::function<void(Settings&)>& edit);
  // The latest failure since the last collect or flush, if any; never waits.
  std::optional<std::string> collect() { return writer_.take_failure(); }
  // Waits until the last change is written; the latest failure as collect.
  std::optional<std::string> flush();
  // A change not yet written, or a write still running.
  bool writing() const { return writer_.writing(); }

 private:
  Settings settings_;
  // Last: destroyed first, it writes what is pending.
  NewestValueWriter<Settings> writer_;
};

}  // namespace morv
