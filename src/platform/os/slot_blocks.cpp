#include "platform/os/slot_blocks.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace morv {
namespace {

constexpr size_t kPage = 4096;
// A whole block: what a cutter that was told nothing maps at once.
constexpr size_t kBlockBytes = size_t{32} << 20;
constexpr size_t kAlign = 64;
constexpr size_t kHeaderBytes = kAlign;
// Before each slot: the address of its block, for give_back.
constexpr size_t kSlotHeaderBytes = kAlign;

std::atomic<size_t> g_mapped{0};
std::atomic<bool> g_kept_until_exit{false};

constexpr uintptr_t round_up(uintptr_t v, size_t to) { return (v + to - 1) & ~(uintptr_t{to} - 1); }

// `bytes` (whole pages) of fresh memory.
void* map_block(size_t bytes) noexcept {
  void* raw = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return raw == MAP_FAILED ? nullptr : raw;
}

}  // namespace

// At the start of each block. `refs` counts the live slots, plus one while a
// SlotBlocks still cuts from the block; `mapped` changes only while that one
// is held, and is read by whoever drops the last reference.
struct SlotBlocks::Block {
  std::atomic<size_t> refs{1};
  size_t mapped = 0;
};

SlotBlocks::~SlotBlocks() { leave_block(); }

void SlotBlocks::expect(size_t slots, size_t bytes_each) noexcept {
  // A shared owner's counts round the slot up by one alignment step.
  const size_t each = kSlotHeaderBytes + round_up(bytes_each + kAlign, kAlign);
  expected_ = slots > SIZE_MAX / each ? SIZE_MAX : slots * each;
}

void* SlotBlocks::take(size_t bytes) noexcept {
  static_assert(sizeof(Block) <= kHeaderBytes && sizeof(Block*) <= kSlotHeaderBytes);
  bytes = round_up(bytes == 0 ? 1 : bytes, kAlign);
  if (bytes > kMaxSlotBytes) return nullptr;
  const size_t need = kSlotHeaderBytes + bytes;
  if (!block_ || used_ + need > block_->mapped) {
    leave_block();
    size_t size = kBlockBytes;
    if (expected_ > 0) size = std::min(kBlockBytes, kHeaderBytes + std::max(expected_, need));
    size = round_up(std::max(size, kHeaderBytes + need), kPage);
    void* at = map_block(size);
    if (!at) return nullptr;
    g_mapped.fetch_add(size, std::memory_order_relaxed);
    block_ = ::new (at) Block;
    block_->mapped = size;
    used_ = kHeaderBytes;
  }
  uint8_t* header = reinterpret_cast<uint8_t*>(block_) + used_;
  Block* const block = block_;
  std::memcpy(header, &block, sizeof block);
  used_ += need;
  expected_ = expected_ > need ? expected_ - need : 0;
  block_->refs.fetch_add(1, std::memory_order_relaxed);
  return header + kSlotHeaderBytes;
}

void SlotBlocks::give_back(void* slot, size_t bytes) noexcept {
  if (!slot || g_kept_until_exit.load(std::memory_order_relaxed)) return;
  Block* block = nullptr;
  std::memcpy(&block, static_cast<const uint8_t*>(slot) - kSlotHeaderBytes, sizeof block);
  const auto at = reinterpret_cast<uintptr_t>(slot);
  // The pages wholly inside the slot go back now (a neighbour may still use
  // the pages it shares); done before the release, after which the block
  // may be unmapped and its addresses given to someone else.
  const uintptr_t first = round_up(at, kPage);
  const uintptr_t last = (at + round_up(bytes, kAlign)) & ~(uintptr_t{kPage} - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  release(block);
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
