// Memory for many large objects of one size made together and freed one by
// one, such as the tiles of a decoded picture: slots cut in order from
// blocks of fresh pages mapped for them, counted apart from the allocator's
// heap, and left for the system to take back whole at the end of the
// process.
// A cutter told how much it will cut maps no more than that: thousands of
// small pictures decoded side by side must not each hold a whole block.
//
// Invariants: a slot outlives the SlotBlocks that cut it and may be given
// back on any thread; its pages go back to the system when it is given
// back, and a block is unmapped with its last slot. Slots are never reused,
// so memory follows the live slots, not the most ever cut. Each slot is
// preceded by its block's address.
#pragma once

#include <cstddef>
#include <new>

namespace morv {

class SlotBlocks {
 public:
  // The largest slot; anything larger is refused.
  static constexpr size_t kMaxSlotBytes = size_t{8} << 20;

  SlotBlocks() = default;
  SlotBlocks(const SlotBlocks&) = delete;
  SlotBlocks& operator=(const SlotBlocks&) = delete;
  // Gives the unused end of the current block back; slots already cut stay.
  ~SlotBlocks();

  // The slots still to be cut are about `slots` of `bytes_each` (each
  // possibly with a shared owner's counts beside it, as std::allocate_shared
  // makes): blocks mapped from now on hold no more than they need. Without
  // it, or once it is used up, blocks are mapped whole.
  void expect(size_t slots, size_t bytes_each) noexcept;

  // A new slot of at least `bytes`, 64-byte aligned and zero-filled; null
  // when it is over kMaxSlotBytes or no memory can be mapped.
  void* take(size_t bytes) noexcept;
  // Gives back a slot of `bytes` taken from any SlotBlocks.
  static void give_back(void* slot, size_t bytes) noexcept;
  // From now on a slot given back keeps its pages: for the end of the
  // process, whose memory the system takes back all at once, where giving
  // back a large document's slots one by one (each a change of the address
  // space that every core hears of) takes seconds.
  static void keep_memory_until_exit() noexcept;

  // A standard allocator over take/give_back, for std::allocate_shared.
  template <class T>
  struct Allocator {
    using value_type = T;
    SlotBlocks* blocks;

    explicit Allocator(SlotBlocks& b) noexcept : blocks(&b) {}
    template <class U>
    Allocator(const Allocator<U>& other) noexcept : blocks(other.blocks) {}

    T* allocate(size_t n) {
      if (n > kMaxSlotBytes / sizeof(T)) throw std::bad_alloc();
      void* p = blocks->take(n * sizeof(T));
      if (!p) throw std::bad_alloc();
      return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { give_back(p, n * sizeof(T)); }

    // Any allocator gives back any slot.
    template <class U>
    friend bool operator==(const Allocator&, const Allocator<U>&) noexcept {
      return true;
    }
  };

 private:
  struct Block;
  void leave_block() noexcept;
  static void release(Block* block) noexcept;

  Block* block_ = nullptr;
  size_t used_ = 0;  // bytes of block_ cut so far, its header included
  size_t expected_ = 0;  // bytes still to cut, by expect(); 0: unknown
};

// Bytes mapped for slots in the whole process now (memory figures count
// them beside the allocator's own).
size_t slot_block_bytes() noexcept;

}  // namespace morv
