/*
 * Checks box_blur_mask against small rows worked by hand and against a direct two-pass mean
 * computed here. Both divide by the number of samples inside the plane, so a window cut off by a
 * border averages fewer pixels instead of counting zeros.
 */
#include "editing/mask_box_blur.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace morv {
namespace {

using Plane = std::vector<uint8_t>;

// With radius 1 an end pixel averages two samples, 255 / 2 = 127, and the middle one three, 255 /
// 3 = 85. The last radius does not fit in an int32_t and must still cover the row.
TEST(MaskBoxBlur, TruncatedMeans) {
  EXPECT_EQ(box_blur_mask({0, 255, 0}, 3, 1, 1), (Plane{127, 85, 127}));
  EXPECT_EQ(box_blur_mask({0, 255, 0}, 1, 3, 1), (Plane{127, 85, 127}));
  EXPECT_EQ(box_blur_mask({0, 255, 0}, 3, 1, 0), (Plane{0, 255, 0}));
  EXPECT_EQ(box_blur_mask({0, 255, 0}, 3, 1, 4000000000u), (Plane{85, 85, 85}));
}

// Truncated means, rows first, then the columns of that result.
Plane brute_box_blur(const Plane& in, int w, int h, int r) {
  Plane rows(in.size()), out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k, ++n) sum += in[y * w + k];
      // Cutting to a byte before the column pass is part of the expected result: one mean over the
      // whole square would round differently.
      rows[y * w + x] = uint8_t(sum / n);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k, ++n)
        sum += rows[k * w + x];
      out[y * w + x] = uint8_t(sum / n);
    }
  }
  return out;
}

TEST(MaskBoxBlur, MatchesTheDirectMean) {
  std::mt19937 rng(3);
  Plane plane(37 * 23);
  for (uint8_t& v : plane) v = uint8_t(rng());
  for (int r : {1, 2, 4, 11, 50}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(box_blur_mask(plane, 37, 23, r), brute_box_blur(plane, 37, 23, r));
  }
}

}  // namespace
}  // namespace morv
