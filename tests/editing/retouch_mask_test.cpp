/*
 * Checks a mask of one byte per pixel in row order, 1 inside the ellipse inscribed in a rectangle
 * and 0 elsewhere. The tests cover symmetry, clipping at the image edge and rectangles that select
 * nothing.
 */
#include "editing/retouch_mask.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(EllipseMask, InscribedInTheRectangleAtPixelCentres) {
  const std::vector<uint8_t> m = ellipse_mask(10, 10, 0, 0, 10, 10);
  ASSERT_EQ(m.size(), 100u);
  EXPECT_EQ(m[0], 0);       // (0, 0): 0.81 + 0.81
  EXPECT_EQ(m[5], 1);       // (5, 0): 0.01 + 0.81
  EXPECT_EQ(m[5 * 10], 1);  // (0, 5)
  for (uint32_t y = 0; y < 10; ++y) {
    for (uint32_t x = 0; x < 10; ++x) {
      // A half turn about the centre must change nothing. The swap of axes checked next holds only
      // because the rectangle is square.
      EXPECT_EQ(m[y * 10 + x], m[(9 - y) * 10 + (9 - x)]) << x << "," << y;
      EXPECT_EQ(m[y * 10 + x], m[x * 10 + y]) << x << "," << y;
    }
  }
}

TEST(EllipseMask, ClipsToTheImageButKeepsTheEllipsesSize) {
  // The rectangle runs to x 16 on a 10 wide image: centre 8, radius 8.
  const std::vector<uint8_t> m = ellipse_mask(10, 6, 0, 0, 16, 6);
  const std::vector<uint8_t> full = ellipse_mask(16, 6, 0, 0, 16, 6);
  ASSERT_EQ(m.size(), 60u);
  for (uint32_t y = 0; y < 6; ++y) {
    // The row strides differ, 10 against 16, so pixel (9, 3) is index 39 here and 57 there.
    for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(m[y * 10 + x], full[y * 16 + x]) << x << "," << y;
  }
  EXPECT_EQ(m[3 * 10 + 9], 1);
  EXPECT_EQ(m[0], 0);
}

TEST(EllipseMask, ARectangleWithoutAreaGivesNothing) {
  struct Case {
    uint32_t x0, y0, x1, y1;
  };
  // In order: no width, no height, wholly right of the image, and corners reversed.
  for (const Case& c :
       {Case{3, 0, 3, 10}, Case{0, 4, 10, 4}, Case{12, 0, 20, 10}, Case{5, 5, 2, 9}}) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " " + std::to_string(c.x1) +
                 "," + std::to_string(c.y1));
    EXPECT_EQ(ellipse_mask(10, 10, c.x0, c.y0, c.x1, c.y1), std::vector<uint8_t>(100, 0));
  }
}

}  // namespace
}  // namespace morv
