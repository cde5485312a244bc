#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

}  // namespace
}  // namespace morv
