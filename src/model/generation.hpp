// Change detection for pixel content: one 64-bit generation per raster or pixel
// buffer, taken from a process-wide counter that never repeats. Caches keyed by
// a generation are rebuilt exactly when the pixels behind it changed.
#pragma once

#include <cstdint>

namespace morv {

// A value never handed out before in this process (starts at 1; 0 means "none").
uint64_t next_generation();

}  // namespace morv
