// The appearance the desktop asks of applications, light or dark, read once
// at start: from the desktop settings portal, or else from the GNOME
// setting that most desktops on Linux keep in step with it.
#pragma once

#include <chrono>
#include <optional>

#include "platform/os/process_runner.hpp"

namespace morv {

// Each query may take this long; a desktop that does not answer in time
// counts as no answer.
inline constexpr std::chrono::milliseconds kDesktopThemeTimeout{1000};

// True for a dark desktop, false for a light one (an explicit light choice
// or the desktop's default), none when neither source answers.
std::optional<bool> desktop_prefers_dark(ProcessRunner& runner);

}  // namespace morv
