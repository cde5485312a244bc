#include "platform/os/zeroed_memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/os/huge_pages.hpp"

namespace morv {
namespace {

// Below this, calloc serves (and may reuse freed memory, zeroing it itself).
constexpr size_t kLargeBlock = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t mapped_size(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocate_zeroed(size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (bytes < kLargeBlock) return std::calloc(1, bytes);
  // Huge pages need 2 MiB-aligned addresses: map one page more, then give
  // back the unaligned head and the rest of the tail.
  const size_t size = mapped_size(bytes);
  void* raw =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void release_zeroed(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kLargeBlock) {
    std::free(block);
    return;
  }
  munmap(block, mapped_size(bytes));
}

void advise_huge_pages(void* block, size_t bytes) noexcept {
  if (!block || bytes < kLargeBlock) return;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace morv
