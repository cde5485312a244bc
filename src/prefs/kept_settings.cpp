#include "prefs/kept_settings.hpp"

#include <utility>

namespace morv {

KeptSettings::KeptSettings(Settings loaded, SettingsWrite write, std::function<void()> on_end)
    : settings_(std::move(loaded)), writer_(std::move(write), std::move(on_end)) {}

void KeptSettings::change(const std::function<void(Settings&)>& edit) {
  edit(settings_);
  // The writer's own copy: the kept value goes on changing meanwhile.
  writer_.hand_over(settings_);
}

std::optional<std::string> KeptSettings::flush() {
  writer_.flush();
  return writer_.take_failure();
}

}  // namespace morv
