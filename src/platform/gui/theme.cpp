#include "platform/gui/theme.hpp"

namespace morv::platform {

SystemTheme system_theme() { return SystemTheme::Dark; }

}  // namespace morv::platform
