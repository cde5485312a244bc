#include "render/blend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace morv {
namespace {

// The separable blend functions in double precision, written from their
// definitions (Cb backdrop, Cs source, un-premultiplied 0..1).
double screen(double b, double s) { return b + s - b * s; }
double hard_light(double b, double s) { return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1); }

double reference_fn(BlendMode mode, double b, double s) {
  switch (mode) {
    case BlendMode::Normal:
      return s;
    case BlendMode::Multiply:
      return b * s;
    case BlendMode::Screen:
      return screen(b, s);
    case BlendMode::Overlay:
      return hard_light(s, b);
    case BlendMode::Darken:
      return std::min(b, s);
    case BlendMode::Lighten:
      return std::max(b, s);
    case BlendMode::SoftLight: {
      const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
      return s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (d - b);
    }
    case BlendMode::HardLight:
      return hard_light(b, s);
    case BlendMode::Difference:
      return std::fabs(b - s);
    case BlendMode::Exclusion:
      return b + s - 2 * b * s;
    case BlendMode::ColorDodge:
      if (b == 0) return 0;
      if (s == 1) return 1;
      return std::min(1.0, b / (1 - s));
    case BlendMode::ColorBurn:
      if (b == 1) return 1;
      if (s == 0) return 0;
      return 1 - std::min(1.0, (1 - b) / s);
  }
  return s;
}

uint32_t reference_pixel(BlendMode mode, uint32_t dst, uint32_t src, double opacity) {
  const auto ch = [](uint32_t p, int i) { return double((p >> (8 * i)) & 255) / 255.0; };
  const double as = ch(src, 3) * opacity, ab = ch(dst, 3);
  const double ao = as + ab * (1 - as);
  uint32_t out = uint32_t(std::lround(ao * 255)) << 24;
  for (int i = 0; i < 3; ++i) {
    const double cs = ch(src, i) * opacity, cb = ch(dst, i);
    const double s = as > 0 ? std::min(cs / as, 1.0) : 0, b = ab > 0 ? std::min(cb / ab, 1.0) : 0;
    const double co = cs * (1 - ab) + cb * (1 - as) + as * ab * reference_fn(mode, b, s);
    out |= uint32_t(std::lround(std::clamp(co, 0.0, ao) * 255)) << (8 * i);
  }
  return out;
}

uint32_t random_premultiplied(std::mt19937& rng) {
  // A third of the pixels sit on the edges: transparent, opaque, c = 0, c = a.
  const int kind = std::uniform_int_distribution<int>(0, 8)(rng);
  uint32_t a = std::uniform_int_distribution<uint32_t>(0, 255)(rng);
  if (kind == 0) a = 0;
  if (kind == 1) a = 255;
  uint32_t p = a << 24;
  for (int i = 0; i < 3; ++i) {
    uint32_t c = std::uniform_int_distribution<uint32_t>(0, a)(rng);
    if (kind == 2) c = 0;
    if (kind == 3) c = a;
    p |= c << (8 * i);
  }
  return p;
}

TEST(Blend, EveryModeMatchesTheDoublePrecisionFormulaWithinOne) {
  std::mt19937 rng(7);
  constexpr uint32_t kW = 67, kH = 31;  // rows that are not whole chunks
  PremulImage src(kW, kH), dst(kW, kH);
  for (uint32_t& p : src.pixels) p = random_premultiplied(rng);
  for (uint32_t& p : dst.pixels) p = random_premultiplied(rng);
  for (size_t m = 0; m < kBlendModeCount; ++m) {
    const auto mode = static_cast<BlendMode>(m);
    for (float opacity : {1.0f, 0.5f, 0.3f}) {
      SCOPED_TRACE(testing::Message() << "mode " << m << " opacity " << opacity);
      PremulImage out = dst;
      composite_image(out, src, out.bounds(), mode, opacity);
      int worst = 0;
      for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint32_t want = reference_pixel(mode, dst.pixels[i], src.pixels[i], opacity);
        for (int c = 0; c < 4; ++c) {
          const int got_c = int((out.pixels[i] >> (8 * c)) & 255);
          const int want_c = int((want >> (8 * c)) & 255);
          worst = std::max(worst, std::abs(got_c - want_c));
        }
        // Always a valid premultiplied pixel.
        const uint32_t a = out.pixels[i] >> 24;
        for (int c = 0; c < 3; ++c) ASSERT_LE((out.pixels[i] >> (8 * c)) & 255, a);
      }
      EXPECT_LE(worst, 1);
    }
  }
}

TEST(Blend, DrawsOnlyInsideTheRectangleAndSkipsZeroOpacity) {
  PremulImage dst(10, 10), src(10, 10);
  std::fill(src.pixels.begin(), src.pixels.end(), 0xff0000ffu);
  for (BlendMode mode : {BlendMode::Normal, BlendMode::Multiply}) {
    PremulImage out = dst;
    composite_image(out, src, PixelRect{2, 3, 5, 4}, mode, 1.0f);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 2 && x < 5 && y == 3;
        EXPECT_EQ(out.pixels[y * 10 + x], inside ? 0xff0000ffu : 0u) << x << "," << y;
      }
    }
    PremulImage untouched = dst;
    composite_image(untouched, src, untouched.bounds(), mode, 0.0f);
    EXPECT_EQ(untouched, dst);
  }
}

}  // namespace
}  // namespace morv
