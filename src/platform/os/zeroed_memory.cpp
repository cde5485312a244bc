#include "platform/os/zeroed_memory.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace morv {
namespace {

// Below this, calloc serves (and may reuse freed memory, zeroing it itself).
constexpr size_t kLargeBlock = size_t{4} << 20;

}  // namespace

void* allocate_zeroed(size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (bytes < kLargeBlock) return std::calloc(1, bytes);
  // The system rounds the length up to whole pages, here and in munmap.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void release_zeroed(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kLargeBlock) {
    std::free(block);
    return;
  }
  munmap(block, bytes);
}

}  // namespace morv
