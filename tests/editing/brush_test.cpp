/*
 * Checks the brush operations against results worked out by hand, on small rasters where each
 * expected byte can be followed. The tests paint through the public functions and read single
 * pixels back, or compare whole rasters where nothing may change. Round and stamp dabs come first,
 * then clone and heal, which read the raster they write to, then the retouch effects and the
 * compositing of one raster over another. Several cases fix what happens at the limits: zero or
 * NaN arguments, transparent pixels and missing tiles.
 */
#include "editing/brush.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/raster.hpp"

namespace morv {
namespace {

uint32_t px(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return pack_rgba(r, g, b, a); }

// The upper bounds are exclusive: filled(0, 0, 10, 10, c) sets pixels 0 to 9 on each axis.
Raster filled(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
  Raster r;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) r.set_pixel(x, y, color);
  }
  return r;
}

TEST(RoundDab, HardDabFillsTheDisc) {
  Raster r;
  const uint32_t color = px(10, 20, 30, 255);
  paint_round_dab(r, {50, 50}, 10, 1, color, false);
  for (int y = 35; y < 65; ++y) {
    // The scan goes five pixels past the disc, so paint spilling over the rim is caught too.
    for (int x = 35; x < 65; ++x) {
      const float dx = x + 0.5f - 50, dy = y + 0.5f - 50;
      const bool inside = std::sqrt(dx * dx + dy * dy) <= 10;
      ASSERT_EQ(r.get_pixel(x, y), inside ? color : 0u) << x << "," << y;
    }
  }
}

TEST(RoundDab, SoftDabFallsLinearlyToTheRim) {
  Raster r;
  // The centre lies on the middle of pixel 50, so distances along the row are whole numbers. At
  // distance 5 coverage is 0.5, giving red 100 and alpha 127.5, rounded to 128. At distance 10
  // coverage is 0 and the pixel stays untouched.
  paint_round_dab(r, {50.5f, 50.5f}, 10, 0, px(200, 100, 0, 255), false);
  EXPECT_EQ(r.get_pixel(50, 50), px(200, 100, 0, 255)) << "coverage 1 at the centre";
  EXPECT_EQ(r.get_pixel(55, 50), px(100, 50, 0, 128)) << "half way";
  EXPECT_EQ(r.get_pixel(59, 50), px(20, 10, 0, 26)) << "one tenth";
  EXPECT_EQ(r.get_pixel(60, 50), 0u) << "the rim";
}

TEST(RoundDab, Erase) {
  const uint32_t base = px(40, 50, 60, 200);
  Raster r = filled(0, 0, 20, 20, base);
  const Raster before = r;
  // When erasing, the alpha of the colour sets the strength and its other bytes have no effect on
  // the result.
  paint_round_dab(r, {10, 10}, 5, 1, px(1, 2, 3, 0), true);
  EXPECT_EQ(r, before) << "alpha 0 erases nothing";
  paint_round_dab(r, {10, 10}, 5, 1, px(1, 2, 3, 255), true);
  EXPECT_EQ(r.get_pixel(10, 10), px(40, 50, 60, 0)) << "colour bytes kept";
  EXPECT_EQ(r.get_pixel(0, 0), base);
  Raster empty;
  paint_round_dab(empty, {10, 10}, 5, 1, px(1, 2, 3, 255), true);
  EXPECT_TRUE(empty.empty()) << "transparent pixels are skipped, no tile made";
}

TEST(RoundDab, ClipMaskScalesCoverage) {
  Raster clip;
  // With one clip pixel set, the rest of the clip reads as alpha 0 and blocks paint. Here coverage
  // is 128/255, so 90 becomes 45.2, stored as 45, and alpha becomes 128.
  clip.set_pixel(10, 10, px(255, 255, 255, 128));
  Raster r;
  paint_round_dab(r, {10, 10}, 3, 1, px(90, 90, 90, 255), false, &clip);
  EXPECT_EQ(r.get_pixel(10, 10), px(45, 45, 45, 128));
  EXPECT_EQ(r.get_pixel(11, 10), 0u) << "clip alpha 0";
}

TEST(RoundDab, DegenerateArgumentsPaintNothing) {
  // A plain radius <= 0 test lets NaN through, since comparisons with NaN are false, and a centre
  // that isn't finite has no pixel box. Such arguments must return without creating a tile.
  for (auto [centre, radius] :
       {std::pair{Vec2{10, 10}, 0.0f}, std::pair{Vec2{10, 10}, -1.0f}, std::pair{Vec2{10, 10}, NAN},
        std::pair{Vec2{NAN, 10}, 3.0f}, std::pair{Vec2{10, INFINITY}, 3.0f}}) {
    Raster r;
    paint_round_dab(r, centre, radius, 1, px(1, 2, 3, 255), false);
    EXPECT_TRUE(r.empty()) << centre.x << "," << centre.y << " r " << radius;
  }
}

TEST(StampDab, StretchesTheStampOverTheSquare) {
  const uint32_t color = px(0, 0, 255, 255);
  Raster r;
  paint_stamp_dab(r, {10, 10}, 4, color, BrushStamp{1, 1, {255}}, false);
  for (int y = 6; y < 14; ++y) {
    for (int x = 6; x < 14; ++x) {
      // The square spans 8 to 12, and the pixels with centres inside it are 8 to 11.
      const bool inside = x >= 8 && x <= 11 && y >= 8 && y <= 11;
      EXPECT_EQ(r.get_pixel(x, y), inside ? color : 0u) << x << "," << y;
    }
  }
  Raster none;
  paint_stamp_dab(none, {10, 10}, 0, color, BrushStamp{1, 1, {255}}, false);
  // A 2 × 2 stamp needs four bytes and has two, so the dab is refused as a whole.
  paint_stamp_dab(none, {10, 10}, 4, color, BrushStamp{2, 2, {255, 255}}, false);
  EXPECT_TRUE(none.empty()) << "size 0, and a stamp short of bytes";

  // A 2 × 1 stamp on a 4 × 4 square: left half from the first byte.
  Raster two;
  // Pixel 1 lies at (1.5 − 0) / 4 = 0.375 of the width, in the first column. Pixel 2 lies at
  // 0.625, in the second, whose coverage is 0.
  paint_stamp_dab(two, {2, 2}, 4, color, BrushStamp{2, 1, {255, 0}}, false);
  EXPECT_EQ(two.get_pixel(1, 3), color);
  EXPECT_EQ(two.get_pixel(2, 0), 0u);
}

TEST(CloneDab, CopiesFromTheOffset) {
  Raster r = filled(0, 0, 10, 10, px(9, 8, 7, 255));
  // The offset leads from target to source, so pixel 105 reads pixel 5.
  clone_from_offset(r, {105, 105}, 3, 1, {-100, -100}, 1);
  EXPECT_EQ(r.get_pixel(105, 105), px(9, 8, 7, 255));
  clone_from_offset(r, {105, 105}, 3, 1, {-100, -100}, 0.5f);
  EXPECT_EQ(r.get_pixel(105, 105), px(9, 8, 7, 255)) << "same colour blended on itself";

  Raster far = filled(0, 0, 10, 10, px(9, 8, 7, 255));
  const Raster before = far;
  clone_from_offset(far, {5, 5}, 4, 0.5f, {1000, 1000}, 1);
  EXPECT_EQ(far, before) << "transparent sources change nothing";
}

TEST(CloneDab, OverlappingSourceReadsBeforeWriting) {
  // A one-pixel shift of a ramp: every pixel must take its left neighbour's
  // old value, not one already shifted.
  Raster r;
  for (int x = 0; x < 20; ++x) r.set_pixel(x, 0, px(uint8_t(x * 10), 0, 0, 255));
  // The dab covers pixels 5 to 14. Writing while reading from left to right would carry the 40 of
  // pixel 4 along the whole row.
  clone_from_offset(r, {10, 0.5f}, 5, 1, {-1, 0}, 1);
  for (int x = 6; x <= 14; ++x) EXPECT_EQ(r.get_pixel(x, 0), px(uint8_t(x * 10 - 10), 0, 0, 255));
}

TEST(HealDab, MatchesTheTargetColour) {
  Raster r = filled(0, 0, 10, 10, px(100, 60, 20, 255));
  for (int y = 100; y < 110; ++y) {
    for (int x = 100; x < 110; ++x) r.set_pixel(x, y, px(150, 150, 150, 255));
  }
  // The source averages (100, 60, 20) and the target 150, so the shift is (50, 90, 130) and the
  // healed colour is the target's own.
  heal_from_offset(r, {105, 105}, 3, 1, {-100, -100}, 1);
  EXPECT_EQ(r.get_pixel(105, 105), px(150, 150, 150, 255));

  // Onto a transparent target: the same as a clone.
  Raster src = filled(0, 0, 10, 10, px(100, 60, 20, 200));
  Raster healed = src, cloned = src;
  heal_from_offset(healed, {105, 105}, 4, 0.3f, {-100, -100}, 0.8f);
  clone_from_offset(cloned, {105, 105}, 4, 0.3f, {-100, -100}, 0.8f);
  EXPECT_EQ(healed, cloned);
  // Without this check the comparison above would also pass if neither call painted anything.
  EXPECT_NE(healed, src);
}

TEST(Retouch, DabCentres) {
  EXPECT_EQ(retouch_dab_centres({3, 4}, {3, 4}, 5).size(), 1u);
  // Spacing is 0.3 × 5 = 1.5, and 10 / 1.5 rounds up to 7 steps, hence 8 centres including both
  // ends.
  const auto c = retouch_dab_centres({0, 0}, {10, 0}, 5);
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c.front(), (Vec2{0, 0}));
  EXPECT_EQ(c.back(), (Vec2{10, 0}));
  EXPECT_EQ(retouch_dab_centres({0, 0}, {10, 0}, 1).size(), 11u) << "spacing at least 1";
  EXPECT_TRUE(retouch_dab_centres({0, 0}, {NAN, 0}, 1).empty());
}

TEST(Retouch, Effects) {
  struct Case {
    const char* name;
    LocalEffect effect;
    uint32_t in, out;
  } cases[] = {
      {"dodge", LocalEffect::Dodge, px(100, 50, 0, 200), px(255, 255, 255, 200)},
      {"burn", LocalEffect::Burn, px(100, 50, 0, 200), px(0, 0, 0, 200)},
      {"saturate leaves grey", LocalEffect::SpongeSaturate, px(90, 90, 90, 255),
       px(90, 90, 90, 255)},
      {"saturate", LocalEffect::SpongeSaturate, px(120, 100, 100, 255), px(220, 0, 0, 255)},
      {"desaturate to grey", LocalEffect::SpongeDesaturate, px(200, 100, 50, 255),
       px(125, 125, 125, 255)},
      {"blur of a lone pixel", LocalEffect::LocalBlur, px(100, 80, 60, 255), px(100, 80, 60, 255)},
      {"sharpen of a lone pixel", LocalEffect::LocalSharpen, px(100, 80, 60, 255),
       px(200, 160, 120, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Raster r;
    r.set_pixel(7, 7, c.in);
    // Radius 0.6 on the middle of a pixel reaches that pixel alone, since the neighbours' centres
    // are 1 away. With hardness and strength 1 the effect applies in full: sharpening subtracts a
    // neighbour mean of 0, so 100 doubles to 200.
    retouch_segment(r, {7.5f, 7.5f}, {7.5f, 7.5f}, 0.6f, 1, 1, c.effect);
    EXPECT_EQ(r.get_pixel(7, 7), c.out);
    EXPECT_EQ(r.get_pixel(6, 7), 0u) << "transparent pixels never change";
  }
}

TEST(Retouch, BlurIgnoresTransparentNeighboursSharpenCountsThem) {
  Raster r;
  r.set_pixel(0, 0, px(90, 0, 0, 255));
  r.set_pixel(1, 0, px(0, 0, 0, 255));
  Raster blurred = r, sharpened = r;
  retouch_segment(blurred, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.6f, 1, 1, LocalEffect::LocalBlur);
  // The mean is over the two opaque pixels, (90 + 0) / 2. Counting the seven transparent ones
  // would give 10.
  EXPECT_EQ(blurred.get_pixel(0, 0), px(45, 0, 0, 255));
  retouch_segment(sharpened, {1.5f, 0.5f}, {1.5f, 0.5f}, 0.6f, 1, 1, LocalEffect::LocalSharpen);
  EXPECT_EQ(sharpened.get_pixel(1, 0), px(0, 0, 0, 255)) << "0 − 90 / 8 clamps to 0";
}

TEST(CompositeOver, TrueSourceOver) {
  Raster src;
  src.set_pixel(0, 0, px(200, 100, 0, 255));
  src.set_pixel(1, 0, px(200, 100, 0, 255));
  src.set_pixel(2, 0, px(200, 100, 0, 255));
  Raster dst;
  dst.set_pixel(0, 0, px(0, 100, 200, 255));
  dst.set_pixel(2, 0, px(0, 100, 200, 255));
  Raster mask;
  mask.set_pixel(2, 0, px(0, 255, 255, 255));
  // Pixels 0 and 1 have no mask pixel and count as unmasked. Over the empty pixel 1 the source
  // colour stays undimmed and half opacity shows in the alpha alone.
  composite_over(dst, src, 0.5f, &mask);
  EXPECT_EQ(dst.get_pixel(0, 0), px(100, 100, 100, 255)) << "mean over opaque";
  EXPECT_EQ(dst.get_pixel(1, 0), px(200, 100, 0, 128)) << "source colour over transparent";
  EXPECT_EQ(dst.get_pixel(2, 0), px(0, 100, 200, 255)) << "mask red 0 hides";

  // A half-covered destination weighs its colour by its alpha.
  Raster half;
  half.set_pixel(0, 0, px(0, 0, 0, 128));
  Raster white;
  white.set_pixel(0, 0, px(255, 255, 255, 128));
  composite_over(half, white, 1, nullptr);
  // The combined alpha is 0.502 + 0.498 × 0.502 = 0.75, or 192. White's share of it is 0.502 /
  // 0.75, which gives 170 rather than an even mix.
  EXPECT_EQ(half.get_pixel(0, 0), px(170, 170, 170, 192));
}

}  // namespace
}  // namespace morv
