// How much memory this process may count on.
#pragma once

#include <cstdint>

namespace morv {

// The machine's physical memory, or the container's limit (cgroup v2
// memory.max, v1 memory.limit_in_bytes) or the process's address-space cap
// (RLIMIT_AS) when that is smaller; 0 when none can be read.
uint64_t usable_memory_bytes();

// Under an address-space cap (ulimit -v), keeps the C allocator from
// reserving a 64 MB arena for every thread that meets contention: on an
// 8-core machine those reservations alone passed a gigabyte at start, out of
// the cap the memory budget counts on, and an allocation nobody could refuse
// then ended the editor. Without a cap reservations cost nothing and the
// allocator keeps its defaults. Call before any thread starts.
void fit_allocator_to_address_cap();

}  // namespace morv
