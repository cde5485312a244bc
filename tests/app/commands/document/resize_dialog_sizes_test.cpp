/*
 * Checks the arithmetic behind the resize dialog, without a window. Linking derives the side the
 * user did not touch from the document's ratio, clamping holds a side to 1 to 16384 and tells
 * whether it changed it, and scaling sets both sides to a percentage of the document. Linking does
 * not clamp, so the two work over successive frames: a clamped side counts as an edit and links
 * back to the other.
 */
#include "app/commands/document/resize_dialog_sizes.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

ResizeDialogState state_of(uint32_t w, uint32_t h, ResizeDialogMode mode, bool keep) {
  return ResizeDialogState{w, h, 1, 1, mode, keep};
}

// The ratio is the document's, not that of the values in the fields: 640 wide on 1280 × 800 gives
// 640 × 800 / 1280 = 400, whatever the height was. Rounding is to nearest, so 3 on a 2 × 1
// document gives 1.5 and then 2, and 1 on 1000 × 1 gives 0.001, raised to 1.
TEST(LinkResizeSides, DerivesTheOtherSideFromTheDocumentRatio) {
  using M = ResizeDialogMode;
  using C = ResizeSideChange;
  struct Case {
    const char* name;
    ResizeDialogState state;  // after the user's edit
    uint32_t doc_w, doc_h;
    C changed;
    uint32_t want_w, want_h;
  };
  const Case cases[] = {
      {"width typed", state_of(640, 800, M::ResizeImage, true), 1280, 800, C::Width, 640, 400},
      {"height typed", state_of(1280, 1000, M::ResizeImage, true), 1280, 800, C::Height, 1600,
       1000},
      {"not the ratio of the values asked before", state_of(640, 123, M::ResizeImage, true), 1280,
       800, C::Width, 640, 400},
      {"halves away from zero", state_of(3, 1, M::ResizeImage, true), 2, 1, C::Width, 3, 2},
      {"at least 1", state_of(1, 5, M::ResizeImage, true), 1000, 1, C::Width, 1, 1},
      {"not held to the range", state_of(16384, 1000, M::ResizeImage, true), 100, 1000, C::Width,
       16384, 163840},
      {"nothing changed", state_of(640, 800, M::ResizeImage, true), 1280, 800, C::None, 640, 800},
      {"proportions off", state_of(640, 800, M::ResizeImage, false), 1280, 800, C::Width, 640,
       800},
      {"canvas size never links", state_of(640, 800, M::CanvasSize, true), 1280, 800, C::Width,
       640, 800},
      {"a zero document side", state_of(640, 800, M::ResizeImage, true), 0, 800, C::Width, 640,
       800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeDialogState s = c.state;
    link_resize_sides(s, c.doc_w, c.doc_h, c.changed);
    EXPECT_EQ(s.width, c.want_w);
    EXPECT_EQ(s.height, c.want_h);
  }
}

TEST(ProportionalSide, SaturatesAtTheLargestUnsigned) {
  // The product exceeds 32 bits by far; the result stops at 2^32 - 1 instead of wrapping round to
  // a small side.
  EXPECT_EQ(proportional_side(4000000000u, 16384, 1), 4294967295u);
}

// The two frames after a width of 16384 on a 100 × 1000 document: the field
// holds the derived height to the range and counts that as its edit.
TEST(LinkResizeSides, AnOutOfRangeSideIsHeldOnTheNextFrameAndLinksBack) {
  ResizeDialogState s = state_of(16384, 1000, ResizeDialogMode::ResizeImage, true);
  link_resize_sides(s, 100, 1000, ResizeSideChange::Width);
  ASSERT_EQ(s.height, 163840u);
  const bool width_changed = clamp_resize_side(s.width);
  const bool height_changed = clamp_resize_side(s.height);
  EXPECT_FALSE(width_changed);
  EXPECT_TRUE(height_changed);
  // Now the height leads: 16384 × 100 / 1000 = 1638.4, so the width typed first gives way to 1638.
  link_resize_sides(s, 100, 1000, ResizeSideChange::Height);
  EXPECT_EQ(s.width, 1638u);
  EXPECT_EQ(s.height, 16384u);
}

TEST(ClampResizeSide, HoldsToOneTo16384) {
  struct Case {
    uint32_t in, out;
    bool changed;
  };
  // The bounds themselves report no change; otherwise a field resting at 16384 would count as
  // edited in every frame.
  for (const Case& c : {Case{0, 1, true}, Case{1, 1, false}, Case{16384, 16384, false},
                        Case{16385, 16384, true}, Case{4294967295u, 16384, true}}) {
    SCOPED_TRACE(c.in);
    uint32_t v = c.in;
    EXPECT_EQ(clamp_resize_side(v), c.changed);
    EXPECT_EQ(v, c.out);
  }
}

// Division drops the fraction, unlike linking: 25 % of 7 is 1.75 and gives 1, of 9 is 2.25 and
// gives 2. A result of 0 is raised to 1, as for 3 × 3. In the saturated case 4294967295 / 100
// leaves 42949672.
TEST(ScaleResizeSides, StartFromTheDocumentWithTruncatingDivision) {
  struct Case {
    uint32_t doc_w, doc_h, percent, want_w, want_h;
  };
  const Case cases[] = {
      {1280, 800, 50, 640, 400},     {1280, 800, 200, 2560, 1600}, {3, 3, 25, 1, 1},
      {7, 9, 25, 1, 2},              {16384, 5, 25, 4096, 1},
      // The product saturates before the division.
      {4294967295u, 100, 200, 42949672, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.doc_w << "x" << c.doc_h << " " << c.percent << "%");
    // Starts at 1 × 1, so a result computed from the fields instead of the document would be wrong
    // at once.
    ResizeDialogState s = state_of(1, 1, ResizeDialogMode::ResizeImage, false);
    scale_resize_sides(s, c.doc_w, c.doc_h, c.percent);
    EXPECT_EQ(s.width, c.want_w);
    EXPECT_EQ(s.height, c.want_h);
    scale_resize_sides(s, c.doc_w, c.doc_h, c.percent);
    EXPECT_EQ(s.width, c.want_w) << "twice is the same";
  }
}

}  // namespace
}  // namespace morv
