// The system's light or dark appearance, as the desktop answered once at
// start (desktop_prefers_dark); dark until then and when it did not answer.
#pragma once

#include <optional>

namespace morv::platform {

enum class SystemTheme { Light, Dark };

SystemTheme system_theme();

// The start's answer: true for dark, false for light, none for no answer.
void remember_system_theme(std::optional<bool> prefers_dark);

}  // namespace morv::platform
