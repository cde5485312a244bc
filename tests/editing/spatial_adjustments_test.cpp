#include "editing/spatial_adjustments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pixel_reference.hpp"
#include "model/types.hpp"
#include "editing/adjustments.hpp"

namespace morv {
namespace {

using A = Adjustment;
using Bytes = std::vector<uint8_t>;
using reference::random_picture;

Bytes applied(const Adjustment& a, Bytes px, uint32_t w, uint32_t h) {
  apply_adjustment(a, px, w, h);
  return px;
}

Bytes uniform(uint32_t w, uint32_t h, Rgba c) {
  Bytes px;
  for (size_t i = 0; i < size_t{w} * h; ++i) px.insert(px.end(), c.begin(), c.end());
  return px;
}

Rgba pixel(const Bytes& px, uint32_t w, uint32_t x, uint32_t y) {
  const uint8_t* p = px.data() + (size_t{y} * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// R = x, G = y: each output pixel tells which source pixel it came from.
Bytes coordinates(uint32_t w, uint32_t h) {
  Bytes px;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), 7, 255});
  return px;
}

struct Size {
  uint32_t w, h;
};
constexpr Size kSizes[] = {{1, 1}, {3, 7}, {67, 45}, {300, 257}};

// The fast code gives the literal formulas' bytes on awkward sizes and at
// the parameter edges.
TEST(SpatialAdjustments, MatchTheSlowReferences) {
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const Bytes px = random_picture(s.w, s.h, s.w * 31 + s.h);
    const bool big = s.w * s.h > 10000;
    for (float r : {0.06f, 0.3f, 1.0f, 2.5f, 7.0f, 40.0f}) {
      SCOPED_TRACE(r);
      EXPECT_EQ(applied(A::GaussianBlur{r}, px, s.w, s.h), reference::gaussian_blur(r, px, s.w, s.h));
    }
    for (float angle : {0.0f, 30.0f, 90.0f, 217.0f}) {
      for (float d : {0.51f, 1.0f, 7.4f, 60.0f}) {
        SCOPED_TRACE(testing::Message() << angle << " " << d);
        EXPECT_EQ(applied(A::MotionBlur{angle, d}, px, s.w, s.h),
                  reference::motion_blur(angle, d, px, s.w, s.h));
      }
    }
    for (float r : {0.51f, 1.0f, 1.5f, 4.3f, 40.0f}) {
      if (big && r > 5) continue;  // the reference visits (2R + 1)² offsets a pixel
      for (float boost : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << r << " " << boost);
        EXPECT_EQ(applied(A::Bokeh{r, boost}, px, s.w, s.h),
                  reference::bokeh(r, boost, px, s.w, s.h));
      }
    }
    for (float block : {1.5f, 2.0f, 2.5f, 7.0f, 1000.0f, 1e12f}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(applied(A::Pixelate{block}, px, s.w, s.h),
                reference::pixelate(round_to<uint32_t>(block), px, s.w, s.h));
    }
    // On an odd size a pixel centre lies on the picture's centre, where
    // k = 1 − amount: 0 and 4.8e-7 leave it transparent, 5e-4 reads the
    // centre pixel itself.
    for (float amount : {-1.5f, -0.5f, 0.3f, 0.9f, 1.0f, 1.0000005f, 1.0005f}) {
      SCOPED_TRACE(amount);
      EXPECT_EQ(applied(A::Sphere{amount}, px, s.w, s.h), reference::sphere(amount, px, s.w, s.h));
    }
    for (const auto& [cell, angle] :
         {std::pair{8.0f, 15.0f}, {3.7f, 0.0f}, {5.0f, 45.0f}, {12.0f, -30.0f}, {2.0f, 200.0f}}) {
      SCOPED_TRACE(testing::Message() << cell << " " << angle);
      EXPECT_EQ(applied(A::Halftone{cell, angle}, px, s.w, s.h),
                reference::halftone(cell, angle, px, s.w, s.h));
    }
    for (float strength : {0.0f, 0.3f, 1.0f}) {
      SCOPED_TRACE(strength);
      EXPECT_EQ(applied(A::Denoise{strength}, px, s.w, s.h),
                reference::smooth(px, s.w, s.h, Bytes(size_t{s.w} * s.h, 1), strength));
    }
  }
}

// Stored values beyond the sliders' ends act as those ends, so one layer can
// never freeze or exhaust memory; the stored value stays as it is.
TEST(SpatialAdjustments, HugeRadiiAndDistancesActAsTheLimits) {
  const Bytes px = random_picture(40, 30, 5);
  const float inf = std::numeric_limits<float>::infinity();
  for (float huge : {1e9f, inf}) {
    SCOPED_TRACE(huge);
    const A gaussian = A::GaussianBlur{huge};
    EXPECT_EQ(applied(gaussian, px, 40, 30), applied(A::GaussianBlur{40}, px, 40, 30));
    EXPECT_EQ(gaussian, A(A::GaussianBlur{huge}));
    EXPECT_EQ(applied(A::MotionBlur{30, huge}, px, 40, 30),
              applied(A::MotionBlur{30, 60}, px, 40, 30));
    EXPECT_EQ(applied(A::Bokeh{huge, 0.5f}, px, 40, 30), applied(A::Bokeh{40, 0.5f}, px, 40, 30));
  }
}

TEST(SpatialAdjustments, BlurEdgeCases) {
  // Motion blur along x by one pixel: x − 0.5 rounds to x (−1 at column 0),
  // x + 0.5 to x + 1.
  const Bytes row = {10, 0, 0, 255, 40, 0, 0, 255, 100, 0, 0, 255};
  const Bytes moved = applied(A::MotionBlur{0, 1}, row, 3, 1);
  EXPECT_EQ(moved[0], 25) << "(10 + 40) / 2";
  EXPECT_EQ(moved[4], 60) << "(40 + 40 + 100) / 3";
  EXPECT_EQ(moved[8], 100);

  // Bokeh radius 1 without boost: the plain mean of the pixel and its four
  // direct neighbours, fewer at the edges.
  Bytes grid;
  for (int v : {0, 10, 20, 30, 40, 50, 60, 70, 80}) grid.insert(grid.end(), {uint8_t(v), 0, 0, 255});
  const Bytes disc = applied(A::Bokeh{1, 0}, grid, 3, 3);
  EXPECT_EQ(disc[4 * 4], 40) << "(10 + 30 + 40 + 50 + 70) / 5";
  EXPECT_EQ(disc[0], 13) << "(0 + 10 + 30) / 3";

  // Radius 0.3 blurs as 0.5: side weights near 1.5e-8.
  const Bytes px = random_picture(20, 20, 9);
  const Bytes slight = applied(A::GaussianBlur{0.3f}, px, 20, 20);
  EXPECT_EQ(slight, applied(A::GaussianBlur{0.5f}, px, 20, 20));
  for (size_t i = 0; i < px.size(); ++i) EXPECT_LE(std::abs(slight[i] - px[i]), 1) << i;

  // Pixelate 2.5 uses blocks of 3; a 5 × 5 picture in blocks of 2 ends in
  // one-pixel edge blocks.
  EXPECT_EQ(applied(A::Pixelate{2.5f}, px, 20, 20), reference::pixelate(3, px, 20, 20));
  const Bytes five = random_picture(5, 5, 3);
  const Bytes blocks = applied(A::Pixelate{2}, five, 5, 5);
  EXPECT_EQ(pixel(blocks, 5, 4, 4), pixel(five, 5, 4, 4)) << "corner block of one pixel";
  for (int c = 0; c < 4; ++c) {
    const int sum = five[(0 * 5 + 4) * 4 + c] + five[(1 * 5 + 4) * 4 + c];
    EXPECT_EQ(blocks[(0 * 5 + 4) * 4 + c], sum / 2) << "right edge block 1 × 2";
    EXPECT_EQ(blocks[(1 * 5 + 4) * 4 + c], sum / 2);
  }

  // Radial blur 1: nine samples from a far pixel to the centre, only the
  // last of them on the lit centre pixel.
  Bytes dark = uniform(101, 101, {0, 0, 0, 0});
  std::copy_n(Bytes{180, 90, 45, 225}.begin(), 4, dark.begin() + (50 * 101 + 50) * 4);
  EXPECT_EQ(pixel(applied(A::RadialBlur{1}, dark, 101, 101), 101, 0, 0), (Rgba{20, 10, 5, 25}));
}

TEST(SpatialAdjustments, WarpEdgeCases) {
  // Arc 0.2 on a picture 100 high: the middle column sags by 6.
  const Bytes grid = coordinates(100, 100);
  const Bytes arc = applied(A::ArcWarp{0.2f}, grid, 100, 100);
  for (uint32_t y = 0; y < 6; ++y) EXPECT_EQ(pixel(arc, 100, 50, y), (Rgba{0, 0, 0, 0})) << y;
  EXPECT_EQ(pixel(arc, 100, 50, 6), (Rgba{50, 0, 7, 255}));
  for (uint32_t y = 0; y < 100; ++y) EXPECT_EQ(pixel(arc, 100, 0, y), pixel(grid, 100, 0, y));

  // Wave 10 / 40: column 10 down by 10, column 30 up by 10.
  const Bytes wave = applied(A::Wave{10, 40}, coordinates(40, 50), 40, 50);
  EXPECT_EQ(pixel(wave, 40, 10, 9), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(wave, 40, 10, 10), (Rgba{10, 0, 7, 255}));
  EXPECT_EQ(pixel(wave, 40, 30, 0), (Rgba{30, 10, 7, 255}));
  EXPECT_EQ(pixel(wave, 40, 30, 40), (Rgba{0, 0, 0, 0})) << "bottom rows emptied";

  // Chromatic aberration 1 on 200 wide: the right column's red lies outside.
  const Bytes red = applied(A::ChromaticAberration{1}, uniform(200, 4, {200, 50, 60, 255}), 200, 4);
  EXPECT_EQ(pixel(red, 200, 199, 1), (Rgba{0, 50, 60, 255}));
  EXPECT_EQ(pixel(red, 200, 100, 1), (Rgba{200, 50, 60, 255}));

  // Vortex: a pixel at distance r·D turns by (1 − r)·θ about the centre.
  const Bytes coords = coordinates(101, 101);
  const Bytes vortex = applied(A::Vortex{90}, coords, 101, 101);
  const double cx = 50.5, reach = std::sqrt(2.0) * 50.5;
  for (const auto& [x, y] : {std::pair{50, 60}, std::pair{0, 0}, std::pair{80, 20}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cx;
    const double phi = (1 - std::min(std::hypot(dx, dy) / reach, 1.0)) * M_PI / 2;
    const double sx = cx + dx * std::cos(phi) - dy * std::sin(phi);
    const double sy = cx + dx * std::sin(phi) + dy * std::cos(phi);
    const Rgba got = pixel(vortex, 101, x, y);
    EXPECT_NEAR(got[0], std::floor(sx), 1);
    EXPECT_NEAR(got[1], std::floor(sy), 1);
  }

  // Distortion 0.5 empties the corners and keeps the centre.
  const Bytes lens = applied(A::Distortion{0.5f}, coords, 101, 101);
  EXPECT_EQ(pixel(lens, 101, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(lens, 101, 100, 100), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(lens, 101, 50, 50), pixel(coords, 101, 50, 50));

  // Sphere 0.5 on 101 × 101: the centre pixel keeps its colour; the pixel
  // (60, 50), nx = 10 / D, reads 10 / k = 19.6 right of the centre with
  // k = 1 − (1 − nx²) × 0.5; (80, 50) would read past the right edge.
  const Bytes bulge = applied(A::Sphere{0.5f}, coords, 101, 101);
  EXPECT_EQ(pixel(bulge, 101, 50, 50), pixel(coords, 101, 50, 50));
  EXPECT_EQ(pixel(bulge, 101, 60, 50), (Rgba{70, 50, 7, 255}));
  EXPECT_EQ(pixel(bulge, 101, 80, 50), (Rgba{0, 0, 0, 0}));

  // Halftone, cell 10 at angle 0 over grey 128: cells centred on multiples of
  // 10 plus 5, dot radius (1 − 128/255) × 10 × √2/2 = 3.52.
  const Bytes grey = applied(A::Halftone{10, 0}, uniform(20, 20, {128, 128, 128, 255}), 20, 20);
  EXPECT_EQ(pixel(grey, 20, 4, 4)[0], 0) << "centre 4.5, 4.5: d 0.71";
  EXPECT_EQ(pixel(grey, 20, 7, 4)[0], 0) << "d 2.55";
  EXPECT_EQ(pixel(grey, 20, 8, 4)[0], 255) << "d 3.54";
  EXPECT_EQ(pixel(grey, 20, 7, 7)[0], 255) << "d 3.54";
  EXPECT_EQ(pixel(grey, 20, 6, 7)[0], 0) << "d 2.92";

  // Halftone over transparency: black or white dots, alpha kept at 0.
  const Bytes clear = random_picture(30, 30, 4);
  Bytes transparent = clear;
  for (size_t i = 3; i < transparent.size(); i += 4) transparent[i] = 0;
  const Bytes dots = applied(A::Halftone{}, transparent, 30, 30);
  bool black = false, white = false;
  for (size_t i = 0; i < dots.size(); i += 4) {
    ASSERT_TRUE(dots[i] == 0 || dots[i] == 255);
    ASSERT_EQ(dots[i + 1], dots[i]);
    ASSERT_EQ(dots[i + 2], dots[i]);
    ASSERT_EQ(dots[i + 3], 0);
    (dots[i] == 0 ? black : white) = true;
  }
  EXPECT_TRUE(black && white);
}

}  // namespace
}  // namespace morv
