// The system's light or dark appearance. Linux has no portable query, so the
// answer is dark there; the seam stays for platforms that can tell.
#pragma once

namespace morv::platform {

enum class SystemTheme { Light, Dark };

SystemTheme system_theme();

}  // namespace morv::platform
