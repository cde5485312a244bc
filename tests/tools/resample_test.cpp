#include "tools/resample.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morv {
namespace {

std::vector<uint8_t> red_disc(uint32_t size) {
  std::vector<uint8_t> px(size_t{size} * size * 4, 0);
  const float c = size * 0.5f, r = size * 0.35f;
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      if (std::hypot(x + 0.5f - c, y + 0.5f - c) > r) continue;
      uint8_t* p = px.data() + (size_t{y} * size + x) * 4;
      p[0] = 255;
      p[3] = 255;
    }
  }
  return px;
}

TEST(Resample, HalvedDiscKeepsItsColourOnTheEdgeWithFallingAlpha) {
  const std::vector<uint8_t> out = resample_rgba(red_disc(64), 64, 64, 32, 32, triangle_kernel());
  ASSERT_EQ(out.size(), 32u * 32u * 4u);
  int partial = 0;
  for (size_t i = 0; i < out.size(); i += 4) {
    if (out[i + 3] == 0) continue;
    EXPECT_EQ(out[i], 255) << i / 4;
    EXPECT_EQ(out[i + 1], 0);
    EXPECT_EQ(out[i + 2], 0);
    if (out[i + 3] < 255) ++partial;
  }
  EXPECT_GT(partial, 16);  // a soft rim, not a hard cut
  // Centre opaque, corner transparent.
  EXPECT_EQ(out[(16 * 32 + 16) * 4 + 3], 255);
  EXPECT_EQ(out[3], 0);
}

TEST(Resample, OpaqueRampsFollowTheTriangleFilter) {
  // A horizontal ramp 0, 32, 64, …: doubling puts each new pixel a quarter of
  // the way between neighbours; halving averages them with the widened
  // triangle (weights 1, 3, 3, 1).
  std::vector<uint8_t> ramp(8 * 1 * 4);
  for (int x = 0; x < 8; ++x) {
    ramp[x * 4] = ramp[x * 4 + 1] = ramp[x * 4 + 2] = static_cast<uint8_t>(x * 32);
    ramp[x * 4 + 3] = 255;
  }
  const std::vector<uint8_t> up = resample_rgba(ramp, 8, 1, 16, 1, triangle_kernel());
  ASSERT_EQ(up.size(), 64u);
  EXPECT_EQ(up[0], 0);       // edge pixel: clamped to the first source pixel
  EXPECT_EQ(up[1 * 4], 8);   // 0.75·0 + 0.25·32
  EXPECT_EQ(up[2 * 4], 24);  // 0.25·0 + 0.75·32
  EXPECT_EQ(up[15 * 4], 224);
  const std::vector<uint8_t> down = resample_rgba(ramp, 8, 1, 4, 1, triangle_kernel());
  ASSERT_EQ(down.size(), 16u);
  EXPECT_EQ(down[1 * 4], 80);  // (32 + 3·64 + 3·96 + 128) / 8
  EXPECT_EQ(down[1 * 4 + 3], 255);
}

TEST(Resample, PlaneEdgeStaysOnItsPixelEdge) {
  // 0 on the left half, 255 on the right: the edge at 8 moves to 16 at 2×
  // and to 4 at 0.5×, mirrored about it.
  std::vector<uint8_t> plane(16, 0);
  for (int x = 8; x < 16; ++x) plane[x] = 255;
  struct Case {
    uint32_t width;
    uint32_t edge;
  };
  for (const Case c : {Case{32, 16}, Case{8, 4}}) {
    SCOPED_TRACE(c.width);
    const std::vector<uint8_t> out = resample_plane(plane, 16, 1, c.width, 1, triangle_kernel());
    ASSERT_EQ(out.size(), c.width);
    EXPECT_EQ(out[c.edge - 2], 0);
    EXPECT_EQ(out[c.edge + 1], 255);
    EXPECT_EQ(out[c.edge - 1] + out[c.edge], 255);
    EXPECT_LT(out[c.edge - 1], 128);
  }
}

TEST(Resample, BadSizesGiveNothing) {
  const std::vector<uint8_t> px(4 * 4 * 4, 9);
  EXPECT_TRUE(resample_rgba(px, 4, 4, 0, 2, triangle_kernel()).empty());
  EXPECT_TRUE(resample_rgba(px, 4, 3, 2, 2, triangle_kernel()).empty());
  EXPECT_TRUE(resample_plane(px, 4, 4, 2, 2, triangle_kernel()).empty());
  EXPECT_EQ(resample_rgba(px, 4, 4, 4, 4, triangle_kernel()), px);
}

}  // namespace
}  // namespace morv
