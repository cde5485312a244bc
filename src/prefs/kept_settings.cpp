#include "prefs/kept_settings.hpp"

#include <utility>

namespace morv {

KeptSettings::KeptSettings(Settings loaded, SettingsWrite write, std::function<void()> on_end)
    : settings_(std::move(loaded)), write_(std::move(write)), job_(1, std::move(on_end)) {}

KeptSettings::~KeptSettings() { (void)flush(); }

void KeptSettings::change(const std::function<void(Settings&)>& edit) {
  edit(settings_);
  ++changed_;
  settle();
}

void KeptSettings::keep(const JobOutcome<Status>& outcome) {
  if (outcome.failure) {
    failure_ = outcome.failure->text();
  } else if (outcome.value && !*outcome.value) {
    failure_ = outcome.value->error();
  }
}

void KeptSettings::settle() {
  if (auto outcome = job_.take()) keep(*outcome);
  if (written_ == changed_ || job_.busy()) return;
  written_ = changed_;
  // The job writes its own copy: the kept value goes on changing meanwhile.
  job_.start([write = write_, copy = settings_](ProgressSpan) { return write(copy); });
}

std::optional<std::string> KeptSettings::collect() {
  settle();
  return std::exchange(failure_, std::nullopt);
}

std::optional<std::string> KeptSettings::flush() {
  if (auto outcome = job_.finish()) keep(*outcome);
  settle();
  if (auto outcome = job_.finish()) keep(*outcome);
  return std::exchange(failure_, std::nullopt);
}

}  // namespace morv
