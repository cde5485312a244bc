#include "platform/os/slot_blocks.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace morv {
namespace {

constexpr size_t kPage = 4096;
// Blocks are aligned to their size, so that a slot finds its block's header
// from its own address alone.
constexpr size_t kBlockBytes = size_t{32} << 20;
constexpr size_t kAlign = 64;
constexpr size_t kHeaderBytes = kAlign;

std::atomic<size_t> g_mapped{0};
std::atomic<bool> g_kept_until_exit{false};

constexpr uintptr_t round_up(uintptr_t v, size_t to) { return (v + to - 1) & ~(uintptr_t{to} - 1); }

}  // namespace

// At the start of each block. `refs` counts the live slots, plus one while a
// SlotBlocks still cuts from the block; `mapped` changes only while that one
// is held, and is read by whoever drops the last reference.
struct SlotBlocks::Block {
  std::atomic<size_t> refs{1};
  size_t mapped = kBlockBytes;
};

SlotBlocks::~SlotBlocks() { leave_block(); }

void* SlotBlocks::take(size_t bytes) noexcept {
  static_assert(sizeof(Block) <= kHeaderBytes);
  bytes = round_up(bytes == 0 ? 1 : bytes, kAlign);
  if (bytes > kMaxSlotBytes) return nullptr;
  if (!block_ || used_ + bytes > kBlockBytes) {
    leave_block();
    // Twice the size mapped, then the unaligned head and tail given back.
    void* raw = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = round_up(start, kBlockBytes);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + 2 * kBlockBytes;
    if (end > aligned + kBlockBytes) {
      munmap(reinterpret_cast<void*>(aligned + kBlockBytes), end - (aligned + kBlockBytes));
    }
    madvise(reinterpret_cast<void*>(aligned), kBlockBytes, MADV_HUGEPAGE);
    g_mapped.fetch_add(kBlockBytes, std::memory_order_relaxed);
    block_ = ::new (reinterpret_cast<void*>(aligned)) Block;
    used_ = kHeaderBytes;
  }
  void* slot = reinterpret_cast<uint8_t*>(block_) + used_;
  used_ += bytes;
  block_->refs.fetch_add(1, std::memory_order_relaxed);
  return slot;
}

void SlotBlocks::give_back(void* slot, size_t bytes) noexcept {
  if (!slot || g_kept_until_exit.load(std::memory_order_relaxed)) return;
  const auto at = reinterpret_cast<uintptr_t>(slot);
  // The pages wholly inside the slot go back now (a neighbour may still use
  // the pages it shares); done before the release, after which the block
  // may be unmapped and its addresses given to someone else.
  const uintptr_t first = round_up(at, kPage);
  const uintptr_t last = (at + round_up(bytes, kAlign)) & ~(uintptr_t{kPage} - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  release(reinterpret_cast<Block*>(at & ~(uintptr_t{kBlockBytes} - 1)));
}

void SlotBlocks::leave_block() noexcept {
  if (!block_) return;
  Block* block = std::exchange(block_, nullptr);
  const auto base = reinterpret_cast<uintptr_t>(block);
  // Never cut, never touched: given back now rather than with the last slot.
  const uintptr_t end = round_up(base + used_, kPage);
  if (end < base + block->mapped) {
    const size_t unused = base + block->mapped - end;
    munmap(reinterpret_cast<void*>(end), unused);
    block->mapped -= unused;
    g_mapped.fetch_sub(unused, std::memory_order_relaxed);
  }
  used_ = 0;
  release(block);
}

void SlotBlocks::release(Block* block) noexcept {
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const size_t mapped = block->mapped;
  block->~Block();
  munmap(block, mapped);
  g_mapped.fetch_sub(mapped, std::memory_order_relaxed);
}

void SlotBlocks::keep_memory_until_exit() noexcept {
  g_kept_until_exit.store(true, std::memory_order_relaxed);
}

size_t slot_block_bytes() noexcept { return g_mapped.load(std::memory_order_relaxed); }

}  // namespace morv
