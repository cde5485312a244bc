// How much memory this process may count on.
#pragma once

#include <cstdint>

namespace morv {

// The machine's physical memory, or the container's limit (cgroup v2
// memory.max, v1 memory.limit_in_bytes) or the process's address-space cap
// (RLIMIT_AS) when that is smaller; 0 when none can be read.
uint64_t usable_memory_bytes();

}  // namespace morv
