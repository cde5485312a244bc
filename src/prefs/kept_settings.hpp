// The settings as the running editor keeps them: read once at start, changed
// in place, and written whole by a background job after each change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "jobs/one_slot_job.hpp"
#include "prefs/settings.hpp"
#include "base/result.hpp"

namespace morv {

// Writes one whole value (the editor's: save_settings_at).
using SettingsWrite = std::function<Status(const Settings&)>;

// One write at a time, each of the value as it stood when the write began:
// the file only ever moves forward through the changes, never back to an
// older value. A change made while a write runs is written by the next one,
// which the next change, collect or flush starts; flush writes the last
// change before it returns, so nothing is lost at exit. Every member belongs
// to the owner's thread; `on_end` runs on the writer's (a repaint request, so
// that collect comes soon).
class KeptSettings {
 public:
  KeptSettings(Settings loaded, SettingsWrite write, std::function<void()> on_end = {});
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;
  // Flushes; a failure then has nobody to tell.
  ~KeptSettings();

  const Settings& value() const { return settings_; }
  // Edits the kept value and has it written; never waits.
  void change(const std::function<void(Settings&)>& edit);
  // Takes an ended write's outcome and starts the write of a later change;
  // never waits. The latest failure since the last collect or flush, if any.
  std::optional<std::string> collect();
  // Waits until the last change is written; the latest failure as collect.
  std::optional<std::string> flush();
  // A change not yet written, or a write still running.
  bool writing() const { return written_ != changed_ || job_.busy(); }

 private:
  // Takes an ended outcome; starts a write when a change waits and none runs.
  void settle();
  void keep(const JobOutcome<Status>& outcome);

  Settings settings_;
  SettingsWrite write_;
  uint64_t changed_ = 0;  // changes made so far
  uint64_t written_ = 0;  // changes the latest started write holds
  std::optional<std::string> failure_;
  // Last: destroyed first, it waits for the running write.
  OneSlotJob<Status> job_;
};

}  // namespace morv
