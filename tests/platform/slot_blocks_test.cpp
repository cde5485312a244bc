#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/slot_blocks.hpp"

namespace morv {
namespace {

struct Slot {
  uint8_t* at;
  size_t bytes;
  uint8_t fill;
};

// Tile-sized slots past the end of a block, with small ones between: each is
// fresh (zero), aligned, apart from the others, kept after the cutter is
// gone, and given back from two threads at once down to no mapping at all.
TEST(SlotBlocks, SlotsAreZeroApartAndOutliveTheirCutter) {
  const size_t before = slot_block_bytes();
  std::vector<Slot> slots;
  {
    SlotBlocks blocks;
    for (int i = 0; i < 300; ++i) {
      const size_t bytes = i % 3 == 0 ? 100 : 262176;
      auto* at = static_cast<uint8_t*>(blocks.take(bytes));
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % 64, 0u);
      EXPECT_EQ(at[0] | at[bytes / 2] | at[bytes - 1], 0) << "slot " << i;
      const auto fill = static_cast<uint8_t>(i % 251 + 1);
      std::memset(at, fill, bytes);
      slots.push_back({at, bytes, fill});
    }
    EXPECT_EQ(blocks.take(SlotBlocks::kMaxSlotBytes + 1), nullptr);
  }
  for (const Slot& s : slots) {
    ASSERT_EQ(s.at[0], s.fill);
    ASSERT_EQ(s.at[s.bytes - 1], s.fill);
  }
  std::thread other([&] {
    for (size_t i = 1; i < slots.size(); i += 2) SlotBlocks::give_back(slots[i].at, slots[i].bytes);
  });
  for (size_t i = 0; i < slots.size(); i += 2) SlotBlocks::give_back(slots[i].at, slots[i].bytes);
  other.join();
  EXPECT_EQ(slot_block_bytes(), before);
}

// A cutter that made one small slot keeps one page of its block mapped, not
// the block.
TEST(SlotBlocks, UnusedEndOfABlockIsGivenBack) {
  const size_t before = slot_block_bytes();
  void* slot = nullptr;
  {
    SlotBlocks blocks;
    slot = blocks.take(100);
    ASSERT_NE(slot, nullptr);
  }
  EXPECT_EQ(slot_block_bytes() - before, 4096u);
  SlotBlocks::give_back(slot, 100);
  EXPECT_EQ(slot_block_bytes(), before);
}

// A cutter told what it will cut maps about that, not a whole block per
// picture: thousands of one-tile pictures decoded side by side each held
// 32 MiB of address space before.
TEST(SlotBlocks, ExpectedSlotsMapOnlyWhatTheyNeed) {
  constexpr size_t kTile = 262144;
  constexpr size_t kWholeBlock = size_t{32} << 20;
  struct Case {
    size_t slots, bytes_each;
  };
  for (const Case c : {Case{1, kTile}, Case{3, 100}, Case{200, kTile}}) {
    SCOPED_TRACE(std::to_string(c.slots) + " of " + std::to_string(c.bytes_each));
    const size_t before = slot_block_bytes();
    std::vector<void*> slots;
    {
      SlotBlocks blocks;
      blocks.expect(c.slots, c.bytes_each);
      // As std::allocate_shared asks: the object and its owner's counts.
      for (size_t i = 0; i < c.slots; ++i) slots.push_back(blocks.take(c.bytes_each + 16));
      // Each slot with its block's address and its counts, and each block's
      // header on a page of its own at worst.
      const size_t needed = c.slots * (c.bytes_each + 3 * 64);
      const size_t blocks_cut = needed / kWholeBlock + 1;
      EXPECT_LE(slot_block_bytes() - before, needed + blocks_cut * 4096);
    }
    for (void* slot : slots) {
      ASSERT_NE(slot, nullptr);
      SlotBlocks::give_back(slot, c.bytes_each + 16);
    }
    EXPECT_EQ(slot_block_bytes(), before);
  }
}

}  // namespace
}  // namespace morv
