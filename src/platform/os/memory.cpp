#include "platform/os/memory.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace morv {
namespace {

// A limit file's number; 0 for "max", a missing file or anything else.
uint64_t limit_in(const char* path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text.empty() || text.size() > 20) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// The reserves' highest blocks, taken for the process's life; held through
// a pointer never destroyed, so that a leak checker, which looks after the
// static destructors ran, still finds them held.
std::mutex g_kept_mutex;
std::vector<void*>* g_kept = nullptr;

uint64_t machine_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  uint64_t usable = pages > 0 && page_size > 0
                        ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                        : 0;
  // A container's limit is not what sysconf reports; v1 writes a huge number
  // for "no limit", which the minimum below ignores.
  for (const char* path :
       {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    const uint64_t limit = limit_in(path);
    if (limit > 0) usable = usable == 0 ? limit : std::min(usable, limit);
  }
  return usable;
}

// The machine's and the container's figures, read at most once a second:
// every frame asks the budget several times, and the reads cost the
// interface thread some 5 % of its work.
uint64_t recent_machine_memory_bytes() {
  static std::mutex mutex;
  static uint64_t bytes = 0;
  static std::chrono::steady_clock::time_point read_at;
  static bool read = false;
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard lock(mutex);
  if (!read || now - read_at >= std::chrono::seconds(1)) {
    read = true;
    bytes = machine_memory_bytes();
    read_at = now;
  }
  return bytes;
}

}  // namespace

uint64_t usable_memory_bytes() {
  uint64_t usable = recent_machine_memory_bytes();
  // A process started with an address-space cap (ulimit -v) gets no more
  // than that, whatever the machine holds.
  rlimit cap{};
  if (::getrlimit(RLIMIT_AS, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY) {
    const auto limit = static_cast<uint64_t>(cap.rlim_cur);
    usable = usable == 0 ? limit : std::min(usable, limit);
  }
  return usable;
}

void fit_allocator_to_address_cap() {
  rlimit cap{};
  if (::getrlimit(RLIMIT_AS, &cap) != 0 || cap.rlim_cur == RLIM_INFINITY) return;
  // Two arenas: the pixel work allocates its big buffers with mmap, outside
  // any arena, so the small allocations that share them contend little.
  ::mallopt(M_ARENA_MAX, 2);
}

HeapReserve::HeapReserve(size_t bytes) {
  blocks_.reserve(bytes / kBlockBytes + 1);
  for (size_t taken = 0; taken < bytes; taken += kBlockBytes) {
    void* block = std::malloc(kBlockBytes);
    if (block == nullptr) break;
    blocks_.push_back(block);
  }
}

HeapReserve::~HeapReserve() {
  for (void* block : blocks_) std::free(block);
}

void HeapReserve::fill_and_free() {
  if (blocks_.empty()) return;
  std::sort(blocks_.begin(), blocks_.end());
  // A write a page takes it from the system; through volatile, so that no
  // store before a free is taken for dead.
  const auto page = static_cast<size_t>(std::max(::sysconf(_SC_PAGESIZE), 1L));
  for (void* block : blocks_) {
    auto* bytes = static_cast<volatile unsigned char*>(block);
    for (size_t at = 0; at < kBlockBytes; at += page) bytes[at] = 0;
  }
  for (size_t i = 0; i + 1 < blocks_.size(); ++i) std::free(blocks_[i]);
  {
    const std::lock_guard lock(g_kept_mutex);
    if (g_kept == nullptr) g_kept = new std::vector<void*>;
    g_kept->push_back(blocks_.back());
  }
  blocks_.clear();
}

}  // namespace morv
