// The interface theme chosen in the View menu and kept in the settings.
#pragma once

#include <cstdint>

namespace morv {

enum class ThemeChoice : uint8_t { System = 0, Light = 1, Dark = 2 };

}  // namespace morv
