// How much memory this process may count on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Written pages of heap kept for the thread that makes it. The C allocator
// gives back to the system what falls free at the top of a thread's heap,
// and every page it takes again comes zeroed through a page fault (some
// 15 µs each on a virtual machine). A software OpenGL driver takes and frees
// ten megabytes and more on the drawing thread for one large draw (the bins
// it sorts triangles into), so the first frame drawing many strokes after a
// quiet spell spent 20–30 ms in faults.
//
// Made on the thread whose heap it keeps, in blocks the allocator serves
// from that heap; fill_and_free(), on any thread (it writes every page, which
// takes a while), frees all the blocks but the highest. That one stays
// taken for good, so that the pages below it cannot be given back: they wait
// in the allocator's free lists, written, for that thread's next
// allocations.
class HeapReserve {
 public:
  explicit HeapReserve(size_t bytes);
  HeapReserve(const HeapReserve&) = delete;
  HeapReserve& operator=(const HeapReserve&) = delete;
  // Frees every block when fill_and_free() never ran.
  ~HeapReserve();
  void fill_and_free();
  // Below the allocator's default threshold for serving a block on its own
  // mapping (128 KiB), which would go back to the system when freed.
  static constexpr size_t kBlockBytes = 120 * 1024;

 private:
  std::vector<void*> blocks_;
};

}  // namespace morv
