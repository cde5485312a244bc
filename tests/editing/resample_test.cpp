#include "editing/resample.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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

TEST(Lanczos3, AConstantPictureStaysConstantAtEverySize) {
  struct Case {
    uint32_t width, height, new_width, new_height;
  };
  for (const Case c : {Case{5, 3, 13, 7}, Case{7, 7, 3, 2}, Case{1, 1, 4, 4}, Case{2, 1, 7, 1},
                       Case{40, 1, 9, 1}, Case{3, 50, 3, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " -> " +
                 std::to_string(c.new_width) + "x" + std::to_string(c.new_height));
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < c.width * c.height; ++i) px.insert(px.end(), {37, 150, 222, 255});
    const std::vector<uint8_t> out =
        resample_rgba(px, c.width, c.height, c.new_width, c.new_height, lanczos3_kernel());
    ASSERT_EQ(out.size(), size_t{c.new_width} * c.new_height * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(std::vector<int>(out.begin() + i, out.begin() + i + 4),
                (std::vector<int>{37, 150, 222, 255}))
          << i / 4;
    }
  }
}

std::vector<uint8_t> grey_row(const std::vector<int>& values) {
  std::vector<uint8_t> px;
  for (const int v : values) {
    const auto g = static_cast<uint8_t>(v);
    px.insert(px.end(), {g, g, g, 255});
  }
  return px;
}

TEST(Lanczos3, ShrinkingWidensTheKernelSoFineStripesAverage) {
  // One-pixel stripes to a third: at scale 1 the kernel's zeros fall on the
  // whole neighbours and each output would copy one stripe (0 or 255);
  // widened by 3 it averages them to mid-grey away from the ends.
  std::vector<int> stripes;
  for (int x = 0; x < 60; ++x) stripes.push_back(x % 2 ? 255 : 0);
  const std::vector<uint8_t> out =
      resample_rgba(grey_row(stripes), 60, 1, 20, 1, lanczos3_kernel());
  ASSERT_EQ(out.size(), 80u);
  for (int x = 3; x < 17; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(out[x * 4], 127.5, 24.0);
    EXPECT_EQ(out[x * 4 + 3], 255);
  }
  // A smooth ramp halves onto the ramp at the new pixel centres.
  std::vector<int> ramp;
  for (int x = 0; x < 64; ++x) ramp.push_back(x * 4);
  const std::vector<uint8_t> half = resample_rgba(grey_row(ramp), 64, 1, 32, 1, lanczos3_kernel());
  for (int x = 4; x < 28; ++x) EXPECT_NEAR(half[x * 4], 8 * x + 2, 1) << x;
}

TEST(Lanczos3, TinyPicturesEnlargeWithoutRingingOutOfRange) {
  // Two pixels, black and white, to 8: symmetric, never decreasing, and the
  // negative lobes clamp at the ends instead of wrapping.
  const std::vector<uint8_t> out = resample_rgba(grey_row({0, 255}), 2, 1, 8, 1, lanczos3_kernel());
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[7 * 4], 255);
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(out[x * 4] + out[(7 - x) * 4], 255, 1);
    if (x > 0) {
      EXPECT_GE(out[x * 4], out[(x - 1) * 4]);
    }
  }
  // An integer enlargement keeps every source pixel's value on its own centre.
  const std::vector<uint8_t> up =
      resample_rgba(grey_row({10, 200, 40}), 3, 1, 9, 1, lanczos3_kernel());
  EXPECT_EQ(up[1 * 4], 10);
  EXPECT_EQ(up[4 * 4], 200);
  EXPECT_EQ(up[7 * 4], 40);
}

TEST(Lanczos3, SizesBeyondWhatADocumentHoldsAreRefusedBeforeAllocating) {
  const std::vector<uint8_t> px{1, 2, 3, 255};
  EXPECT_TRUE(resample_rgba(px, 1, 1, UINT32_MAX, UINT32_MAX, lanczos3_kernel()).empty());
  EXPECT_TRUE(resample_rgba(px, 1, 1, 49153, 1, lanczos3_kernel()).empty());
  EXPECT_TRUE(resample_plane({7}, 1, 1, 20000, 20000, lanczos3_kernel()).empty());
  EXPECT_EQ(resample_rgba(px, 1, 1, 49152, 1, lanczos3_kernel()).size(), 49152u * 4u);
}

// Lanczos3 straight from its definition, one output pixel at a time in
// doubles: each axis's weights over the source pixels within 3 of the
// sample centre, normalised; colours weighted by alpha.
double lanczos3(double d) {
  d = std::fabs(d);
  if (d >= 3.0) return 0.0;
  if (d == 0.0) return 1.0;
  const double x = 3.14159265358979323846 * d;
  return 3.0 * std::sin(x) * std::sin(x / 3.0) / (x * x);
}

std::vector<double> axis_weights(uint32_t src, uint32_t dst, uint32_t i) {
  const double centre = (i + 0.5) * src / dst - 0.5;
  std::vector<double> w(src, 0.0);
  double sum = 0.0;
  for (uint32_t j = 0; j < src; ++j) {
    w[j] = lanczos3(j - centre);
    sum += w[j];
  }
  for (double& v : w) v /= sum;
  return w;
}

std::vector<uint8_t> slow_lanczos3(const std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                                   uint32_t nw, uint32_t nh) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < nh; ++y) {
    const std::vector<double> wy = axis_weights(h, nh, y);
    for (uint32_t x = 0; x < nw; ++x) {
      const std::vector<double> wx = axis_weights(w, nw, x);
      double acc[4] = {};
      for (uint32_t sy = 0; sy < h; ++sy) {
        for (uint32_t sx = 0; sx < w; ++sx) {
          const uint8_t* p = &px[(size_t{sy} * w + sx) * 4];
          const double k = wx[sx] * wy[sy];
          for (int c = 0; c < 3; ++c) acc[c] += k * p[c] * p[3];
          acc[3] += k * p[3];
        }
      }
      const auto byte = [](double v) {
        return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
      };
      const uint8_t a = byte(acc[3]);
      if (a == 0) {
        out.insert(out.end(), {0, 0, 0, 0});
        continue;
      }
      out.insert(out.end(),
                 {byte(acc[0] / acc[3]), byte(acc[1] / acc[3]), byte(acc[2] / acc[3]), a});
    }
  }
  return out;
}

TEST(Lanczos3, EnlargingMatchesTheKernelsDefinitionWithinOne) {
  // A noisy picture with transparent and half-transparent pixels.
  std::vector<uint8_t> px;
  uint32_t seed = 7;
  for (int i = 0; i < 7 * 5; ++i) {
    for (int c = 0; c < 4; ++c) {
      seed = seed * 1103515245u + 12345u;
      px.push_back(static_cast<uint8_t>(seed >> 24));
    }
    if (i % 6 == 0) px.back() = 0;
    if (i % 6 == 1) px.back() = 255;
  }
  for (const auto& [nw, nh] : {std::pair{14u, 10u}, std::pair{17u, 13u}, std::pair{28u, 20u}}) {
    SCOPED_TRACE(std::to_string(nw) + "x" + std::to_string(nh));
    const std::vector<uint8_t> fast = resample_rgba(px, 7, 5, nw, nh, lanczos3_kernel());
    const std::vector<uint8_t> slow = slow_lanczos3(px, 7, 5, nw, nh);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t i = 0; i < fast.size(); ++i) {
      // Colour under a tiny alpha is ill-conditioned; compare it where it shows.
      if (i % 4 != 3 && slow[i - i % 4 + 3] < 8) continue;
      ASSERT_NEAR(fast[i], slow[i], 1) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace morv
