#include "editing/adjustments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/types.hpp"

namespace morv {
namespace {

using A = Adjustment;
using Bytes = std::vector<uint8_t>;

// One pixel per value v: (v, v, v, 255 − v).
Bytes grey_ramp() {
  Bytes px;
  for (int v = 0; v < 256; ++v) {
    px.insert(px.end(), {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(255 - v)});
  }
  return px;
}

// Pixels with different channels and alphas.
Bytes mixed_pixels() {
  Bytes px;
  for (int i = 0; i < 64; ++i) {
    px.insert(px.end(),
              {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t((i * 37) & 255), uint8_t(i * 5)});
  }
  return px;
}

Bytes applied(const Adjustment& a, Bytes px, uint32_t width, uint32_t height) {
  apply_adjustment(a, px, width, height);
  return px;
}

Bytes applied_to_one(const Adjustment& a, Rgba p) {
  return applied(a, Bytes(p.begin(), p.end()), 1, 1);
}

// Channel value of a single-channel lookup at every input 0..255.
int after(const Adjustment& a, uint8_t v) { return applied_to_one(a, {v, v, v, 255})[0]; }

TEST(Adjustments, Levels) {
  const Bytes ramp = grey_ramp();
  EXPECT_EQ(applied(A::Levels{}, ramp, 16, 16), ramp) << "defaults";

  const Bytes black = applied(A::Levels{255, 255, 1.0f}, ramp, 16, 16);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(black[v * 4], 0) << v;
    EXPECT_EQ(black[v * 4 + 3], 255 - v) << "alpha kept";
  }

  EXPECT_EQ(after(A::Levels{0, 255, 2.0f}, 64), 128);
  for (int v : {0, 50, 100}) EXPECT_EQ(after(A::Levels{100, 50, 1.0f}, uint8_t(v)), 0) << v;
  for (int v : {101, 180, 255}) EXPECT_EQ(after(A::Levels{100, 50, 1.0f}, uint8_t(v)), 255) << v;

  const Bytes lowest = applied(A::Levels{10, 240, 0.01f}, ramp, 16, 16);
  EXPECT_EQ(applied(A::Levels{10, 240, 0.0f}, ramp, 16, 16), lowest);
  EXPECT_EQ(applied(A::Levels{10, 240, -3.0f}, ramp, 16, 16), lowest);
}

TEST(Adjustments, HueSaturation) {
  const Bytes grey = applied_to_one(A::HueSaturation{0, -1, 0}, {200, 100, 50, 77});
  EXPECT_EQ(grey, (Bytes{125, 125, 125, 77})) << "lightness (200 + 50) / 2";

  const Bytes px = mixed_pixels();
  EXPECT_EQ(applied(A::HueSaturation{360, 0, 0}, px, 8, 8),
            applied(A::HueSaturation{0, 0, 0}, px, 8, 8));
  EXPECT_EQ(applied(A::HueSaturation{-360, 0, 0}, px, 8, 8),
            applied(A::HueSaturation{0, 0, 0}, px, 8, 8));
  // A third of a turn takes red to green, and back from blue to red.
  EXPECT_EQ(applied_to_one(A::HueSaturation{120, 0, 0}, {255, 0, 0, 9}), (Bytes{0, 255, 0, 9}));
  EXPECT_EQ(applied_to_one(A::HueSaturation{-240, 0, 0}, {0, 0, 255, 9}), (Bytes{255, 0, 0, 9}));

  for (A a : {A::HueSaturation{77, 0.8f, 0.1f}, A::HueSaturation{-200, -0.5f, -0.2f}}) {
    const Bytes g = applied_to_one(a, {128, 128, 128, 255});
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
  }
}

// Colours already seen in a buffer are remembered: a large buffer of many
// colours, some sharing a memory slot, gives each pixel what it gives alone.
TEST(Adjustments, HueSaturationRemembersNoWrongColour) {
  const A a = A::HueSaturation{53, 0.3f, -0.1f};
  Bytes px;
  uint32_t seed = 7;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Few distinct values per channel, so colours come back after others.
    px.insert(px.end(), {static_cast<uint8_t>(seed >> 24 & 0xF0), static_cast<uint8_t>(seed >> 16),
                         static_cast<uint8_t>(seed >> 8 & 0x3F), 255});
  }
  const Bytes whole = applied(a, px, 40000, 1);
  for (size_t i = 0; i < px.size(); i += 4) {
    const Bytes alone = applied_to_one(a, {px[i], px[i + 1], px[i + 2], px[i + 3]});
    ASSERT_EQ(Bytes(whole.begin() + static_cast<std::ptrdiff_t>(i),
                    whole.begin() + static_cast<std::ptrdiff_t>(i + 4)),
              alone)
        << "pixel " << i / 4;
  }
}

TEST(Adjustments, Curves) {
  const Bytes ramp = grey_ramp();
  EXPECT_EQ(applied(A::Curves{0, 128, 255}, ramp, 256, 1), ramp);
  const A c = A::Curves{20, 100, 240};
  EXPECT_EQ(after(c, 0), 20);
  EXPECT_EQ(after(c, 64), 60);
  EXPECT_EQ(after(c, 128), 100);
  EXPECT_EQ(after(c, 255), 240);

  EXPECT_EQ(applied(A::CurvesFree{}, ramp, 256, 1), ramp);
  // The master curve runs first, then the channel's own.
  A::CurvesFree free;
  free.master = {{0, 255}, {255, 0}};
  free.r = {{0, 0}, {255, 128}};
  EXPECT_EQ(applied_to_one(free, {0, 0, 255, 3}), (Bytes{128, 255, 0, 3}));
}

TEST(Adjustments, PointColourVariants) {
  struct Case {
    const char* name;
    Adjustment adjustment;
    Rgba in, out;
  } cases[] = {
      {"exposure doubles", A::Exposure{1}, {100, 200, 0, 9}, {200, 255, 0, 9}},
      {"exposure halves and truncates", A::Exposure{-1}, {101, 3, 255, 9}, {50, 1, 127, 9}},
      {"tiny exposure does nothing", A::Exposure{5e-5f}, {101, 3, 255, 9}, {101, 3, 255, 9}},
      {"warm white balance", A::WhiteBalance{0.01f, 0}, {100, 100, 100, 9}, {100, 100, 99, 9}},
      {"white balance with tint", A::WhiteBalance{0.5f, 1}, {100, 100, 100, 9}, {100, 140, 60, 9}},
      {"channel mixer saturates",
       A::ChannelMixerBw{1, 1, 1},
       {100, 100, 100, 9},
       {255, 255, 255, 9}},
      {"channel mixer weights",
       A::ChannelMixerBw{0.5f, 0.25f, 0},
       {100, 40, 255, 9},
       {60, 60, 60, 9}},
      {"duotone black", A::Duotone{}, {0, 0, 0, 9}, {20, 30, 80, 9}},
      {"duotone white", A::Duotone{}, {255, 255, 255, 9}, {255, 220, 180, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applied_to_one(c.adjustment, c.in), Bytes(c.out.begin(), c.out.end()));
  }
}

TEST(Adjustments, VibranceKeepsGreyPixelsGrey) {
  for (float amount : {-1.0f, 0.3f, 2.0f}) {
    const Bytes out = applied(A::Vibrance{amount}, grey_ramp(), 16, 16);
    for (int v = 0; v < 256; ++v) {
      EXPECT_EQ(out[v * 4], out[v * 4 + 1]);
      EXPECT_EQ(out[v * 4 + 1], out[v * 4 + 2]);
      EXPECT_LE(std::abs(out[v * 4] - v), 1) << v;
    }
  }
  // A dull colour moves away from its luma.
  const Bytes dull = applied_to_one(A::Vibrance{1}, {120, 100, 100, 255});
  EXPECT_GT(dull[0], 120);
  EXPECT_LT(dull[1], 100);
}

TEST(Adjustments, Vignette) {
  const Bytes flat(3 * 3 * 4, 200);
  EXPECT_EQ(applied(A::Vignette{0}, flat, 3, 3), flat);
  const Bytes full = applied(A::Vignette{1}, flat, 3, 3);
  EXPECT_EQ(applied(A::Vignette{5}, flat, 3, 3), full);
  EXPECT_EQ(full[4 * 4], 200) << "the centre pixel sits on the centre";
  // Corner: d² = 2 / 4.5, f = 1 − 4/9.
  EXPECT_EQ(full[0], 111);
  EXPECT_EQ(full[3], 200) << "alpha";
}

// The ten colour variants, each with parameters that change the test pixels.
std::vector<Adjustment> colour_variants() {
  A::CurvesFree free;
  free.g = {{0, 30}, {255, 200}};
  return {A::Levels{10, 240, 1.2f},
          A::HueSaturation{30, 0.2f, 0.05f},
          A::Curves{20, 140, 235},
          free,
          A::Duotone{},
          A::Exposure{0.5f},
          A::Vibrance{0.4f},
          A::WhiteBalance{0.3f, -0.2f},
          A::Vignette{0.8f},
          A::ChannelMixerBw{}};
}

TEST(Adjustments, ColourVariantsKeepAlphaAndTrailingBytes) {
  Bytes px = mixed_pixels();
  px.insert(px.end(), {11, 22, 33});
  for (const Adjustment& a : colour_variants()) {
    SCOPED_TRACE(a.index());
    const Bytes out = applied(a, px, 8, 8);
    ASSERT_EQ(out.size(), px.size());
    EXPECT_NE(out, px);
    for (size_t i = 3; i < 64 * 4; i += 4) EXPECT_EQ(out[i], px[i]) << i;
    EXPECT_EQ(Bytes(out.end() - 3, out.end()), (Bytes{11, 22, 33}));
  }
}

// When each kind leaves the buffer unchanged, on both sides of every
// threshold; the stored value decides, not the limited one.
TEST(Adjustments, UnchangedWhen) {
  using P = AdjustmentPreset;
  const struct Row {
    Adjustment adjustment;
    bool changes;
  } rows[] = {
      {A::Preset{P::Invert}, true},
      {A::Levels{10, 240, 1.2f}, true},
      {A::HueSaturation{30, 0.2f, 0.05f}, true},
      {A::Curves{20, 140, 235}, true},
      {A::CurvesFree{{{0, 255}, {255, 0}}}, true},
      {A::Duotone{}, true},
      {A::ChannelMixerBw{}, true},
      {A::Denoise{1}, true},
      {A::Exposure{-1e-4f}, true},
      {A::Exposure{-0.9e-4f}, false},
      {A::Vibrance{-0.5f}, true},
      {A::Vibrance{-0.9e-4f}, false},
      {A::WhiteBalance{0.5f, 0}, true},
      {A::WhiteBalance{0.9e-4f, -0.9e-4f}, false},
      {A::Vignette{1}, true},
      {A::Vignette{1e-4f}, false},
      {A::Distortion{0.5f}, true},
      {A::Distortion{-0.9e-4f}, false},
      {A::ChromaticAberration{3}, true},
      {A::ChromaticAberration{0.9e-4f}, false},
      {A::ArcWarp{0.5f}, true},
      {A::ArcWarp{0.9e-4f}, false},
      {A::Sphere{0.5f}, true},
      {A::Sphere{-0.9e-4f}, false},
      {A::Vortex{90}, true},
      {A::Vortex{0.9e-4f}, false},
      {A::RadialBlur{0.5f}, true},
      {A::RadialBlur{1e-4f}, false},
      {A::Halftone{8, 15}, true},
      {A::Halftone{1e-4f, 15}, false},
      {A::Wave{5, 10}, true},
      {A::Wave{0.9e-4f, 10}, false},
      {A::Wave{5, 1e-4f}, false},
      {A::MotionBlur{0, 0.51f}, true},
      {A::MotionBlur{0, 0.5f}, false},
      {A::Bokeh{0.51f, 0.5f}, true},
      {A::Bokeh{0.5f, 0.5f}, false},
      // Up to radius 0.5 the side weights stay below 2e-8 and no byte can
      // move, so the running side is shown at radius 1.
      {A::GaussianBlur{1}, true},
      {A::GaussianBlur{0.05f}, false},
      {A::Pixelate{1.5f}, true},
      {A::Pixelate{1.49f}, false},
      {A::Pixelate{-7}, false},
  };
  std::vector<bool> seen(kAdjustmentKindCount, false);
  // A noisy picture: every kind that runs changes some byte of it.
  Bytes px;
  for (int i = 0; i < 16 * 16; ++i) {
    px.insert(px.end(), {uint8_t(i * 97), uint8_t(i * 31 + 7), uint8_t(i * i), uint8_t(255 - i)});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.adjustment.index());
    seen[row.adjustment.index()] = true;
    // A spatial kind that runs puts a new image in place, even where its
    // bytes come out equal (Bokeh 0.51).
    Bytes buffer = px;
    const uint8_t* before = buffer.data();
    apply_adjustment(row.adjustment, buffer, 16, 16);
    EXPECT_EQ(buffer != px || buffer.data() != before, row.changes);
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), ptrdiff_t(kAdjustmentKindCount));
}

// A buffer one byte short of the picture leaves every spatial kind alone,
// Pixelate included (it would otherwise read past the end).
TEST(Adjustments, AShortBufferLeavesSpatialKindsUnchanged) {
  const Adjustment spatial[] = {
      A::Distortion{0.5f}, A::ChromaticAberration{3}, A::MotionBlur{30, 5}, A::Bokeh{3, 0.5f},
      A::ArcWarp{0.5f},    A::Denoise{1},             A::GaussianBlur{2},   A::Pixelate{4},
      A::Halftone{},       A::Wave{5, 10},            A::Sphere{0.5f},      A::Vortex{90},
      A::RadialBlur{0.5f},
  };
  Bytes px = mixed_pixels();  // 64 pixels
  px.pop_back();
  for (const Adjustment& a : spatial) {
    SCOPED_TRACE(a.index());
    EXPECT_EQ(applied(a, px, 8, 8), px);
  }
}

}  // namespace
}  // namespace morv
