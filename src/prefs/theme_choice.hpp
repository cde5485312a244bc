// The interface theme chosen in the View menu and kept in the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morv {

enum class ThemeChoice : uint8_t { System = 0, Light = 1, Dark = 2 };

// The stored "theme" is compared exactly: "Dark", like any other text or
// none, follows the system.
inline ThemeChoice theme_choice_from_setting(const std::optional<std::string>& theme) {
  if (theme == "dark") return ThemeChoice::Dark;
  if (theme == "light") return ThemeChoice::Light;
  return ThemeChoice::System;
}

// What the theme row stores: "system", "light" or "dark".
inline std::string_view theme_setting_name(ThemeChoice theme) {
  switch (theme) {
    case ThemeChoice::Light:
      return "light";
    case ThemeChoice::Dark:
      return "dark";
    case ThemeChoice::System:
      break;
  }
  return "system";
}

}  // namespace morv
