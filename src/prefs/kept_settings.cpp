#include "prefs/kept_settings.hpp"

#include <algorithm>
#include <utility>

namespace morv {

KeptSettings::KeptSettings(Settings loaded, SettingsWrite write,
                           std::function<FileStamp()> stamp, std::function<void()> on_end)
    : settings_(std::move(loaded)),
      stamp_(std::move(stamp)),
      writer_(
          [this, write = std::move(write)](const Tagged& tagged) -> Status {
            auto seen = write(tagged.change);
            if (!seen) return Error{seen.error()};
            std::lock_guard lock(landed_.mutex);
            landed_.seen.emplace(tagged.generation, std::move(*seen));
            return Status::success();
          },
          std::move(on_end)) {}

void KeptSettings::change(SettingsKeys keys, const std::function<void(Settings&)>& edit) {
  const std::vector<std::string> pending_before = settings_.pending_saves;
  edit(settings_);
  ++generation_;
  for (size_t i = 0; i < kSettingsKeyCount; ++i) {
    if (keys.has(static_cast<SettingsKey>(i))) changed_at_[i] = generation_;
  }
  for (PendingSaveEdit& edit : pending_edits_between(pending_before, settings_.pending_saves)) {
    pending_edits_.emplace_back(generation_, std::move(edit));
  }
  hand_over();
}

bool KeptSettings::unwritten() const {
  return !pending_edits_.empty() ||
         std::any_of(changed_at_.begin(), changed_at_.end(),
                     [this](uint64_t at) { return at > written_; });
}

void KeptSettings::hand_over() {
  // Every key changed since the last write that succeeded, not only the
  // newest: a write that failed, or that this one replaces before it began,
  // is written by this one.
  Tagged tagged{.generation = generation_, .change = {.values = settings_}};
  for (size_t i = 0; i < kSettingsKeyCount; ++i) {
    if (changed_at_[i] > written_) tagged.change.keys.add(static_cast<SettingsKey>(i));
  }
  for (const auto& [generation, edit] : pending_edits_) tagged.change.pending_saves.push_back(edit);
  retry_at_.reset();
  writer_.hand_over(std::move(tagged));
}

void KeptSettings::take_seen() {
  std::optional<std::pair<uint64_t, SettingsSeen>> landed;
  {
    std::lock_guard lock(landed_.mutex);
    landed.swap(landed_.seen);
  }
  if (!landed) return;
  auto& [generation, seen] = *landed;
  written_ = std::max(written_, generation);
  std::erase_if(pending_edits_, [this](const auto& edit) { return edit.first <= written_; });
  // The editor's own write changed the file since: its stamp is not yet known.
  known_stamp_ = seen.wrote ? std::nullopt : std::optional(seen.stamp);
  if (seen.settings) follow(*seen.settings);
}

void KeptSettings::follow(const Settings& file) {
  Settings followed = settings_;
  for (size_t i = 0; i < kSettingsKeyCount; ++i) {
    if (changed_at_[i] <= written_) take_key(followed, file, static_cast<SettingsKey>(i));
  }
  followed.pending_saves = file.pending_saves;
  for (const auto& [generation, edit] : pending_edits_) {
    apply_pending_edits(followed.pending_saves, {edit});
  }
  if (followed == settings_) return;
  settings_ = std::move(followed);
  followed_ = true;
}

std::optional<std::string> KeptSettings::collect(double now) {
  take_seen();
  std::optional<std::string> failure = writer_.take_failure();
  if (failure) retry_at_ = now + kSettingsRetrySeconds;
  if (writer_.writing()) return failure;
  if (unwritten()) {
    // The last write failed: again after a while, in case space came back.
    if (!retry_at_) {
      retry_at_ = now + kSettingsRetrySeconds;
    } else if (now >= *retry_at_) {
      hand_over();
    }
  } else if (stamp_ && now >= next_look_) {
    next_look_ = now + kSettingsLookSeconds;
    // An empty change: the writer only reads the file.
    if (stamp_() != known_stamp_) hand_over();
  }
  return failure;
}

std::optional<std::string> KeptSettings::flush() {
  writer_.flush();
  take_seen();
  if (unwritten()) {
    // The last write failed: once more, for the exit may be the last chance.
    (void)writer_.take_failure();
    hand_over();
    writer_.flush();
    take_seen();
  }
  std::optional<std::string> failure = writer_.take_failure();
  // A failure that a later write made good lost nothing.
  if (!unwritten()) return std::nullopt;
  return failure;
}

}  // namespace morv
