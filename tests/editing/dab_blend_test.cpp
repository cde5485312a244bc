// The round dab's eight-pixel blends against the one-pixel formulas they
// replace, written here as they were with round_byte (std::round): every
// float the blends can round, and every byte of pixel and colour.
#include "editing/dab_blend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "model/raster.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

uint8_t ch(uint32_t p, int c) { return static_cast<uint8_t>(p >> (8 * c)); }

void paint_one(uint8_t* px, uint32_t color, float v) {
  const float t = ch(color, 3) / 255.0f;
  const float a = std::min(v, 1.0f) * t;
  for (int c = 0; c < 3; ++c) {
    px[c] = round_byte(static_cast<float>(px[c]) * (1.0f - a) + a * static_cast<float>(ch(color, c)));
  }
  px[3] = round_byte((px[3] / 255.0f * (1.0f - a) + a) * 255.0f);
}

void erase_one(uint8_t* px, float t, float v) {
  if (!(v > 0.0f) || px[3] == 0) return;
  px[3] = round_byte((1.0f - v * t) * static_cast<float>(px[3]));
}

// Every non-negative float below 256 (the blends' values lie in 0 .. 255
// plus a few ulps). The expected byte is floor(v + 0.5) in double, exact for
// these values, which is rounding halves away from zero by its definition;
// the values outside must clamp as round_byte does. Blocks lying between two
// halves are compared as a whole, which keeps the billion values quick.
TEST(DabBlend, RoundingIsRoundByteOnEveryFloatBelow256) {
  const auto expected = [](float v) {
    return static_cast<uint8_t>(std::min(std::floor(static_cast<double>(v) + 0.5), 255.0));
  };
  constexpr uint32_t kEnd = std::bit_cast<uint32_t>(256.0f);
  constexpr int32_t kBlock = 1 << 16;
  std::vector<float> values(kBlock);
  std::vector<uint8_t> rounded(kBlock), same(kBlock);
  for (uint32_t start = 0; start < kEnd; start += kBlock) {
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(kBlock, kEnd - start));
    for (int32_t i = 0; i < n; ++i) values[i] = std::bit_cast<float>(start + uint32_t(i));
    round_to_bytes(values.data(), n, rounded.data());
    const uint8_t first = expected(values[0]);
    if (first == expected(values[n - 1])) {
      std::fill(same.begin(), same.begin() + n, first);
      if (std::equal(same.begin(), same.begin() + n, rounded.begin())) continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(rounded[i], expected(values[i])) << "value " << values[i];
    }
  }
  const std::vector<float> checks = {-0.0f, -0.4f, -0.5f, -1.5f, -300.0f, 0.49999997f, 0.5f,
                                     2.5f, 254.49998f, 254.5f, 255.0f, 256.0f, 1e9f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  std::vector<uint8_t> out(checks.size());
  round_to_bytes(checks.data(), static_cast<int32_t>(checks.size()), out.data());
  for (size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(out[i], round_byte(checks[i])) << checks[i];
}

// For each coverage, every colour alpha with 86 colours whose red, green and
// blue take the channel values 0..85, 86..171 and 172..255, over pixels whose
// every byte runs through 0..255: the one formula of the three channels meets
// every (pixel, colour, alpha) triple, and alpha every (pixel alpha, colour
// alpha) pair. A run of 259 pixels also takes the padded end.
TEST(DabBlend, PaintAndEraseEqualTheOnePixelFormulasOnEveryByte) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const std::vector<float> coverages = {
      1.0f,        // a flat inside
      0.5f,        // half way down the rim
      0.49999997f, // where floor(v + 0.5f) and round part
      0.99999994f, // the last step below full
      tiny,        // the far rim
      1.0f - (13.7f - 4.2f) / (20.0f - 4.2f),  // a rim pixel of an r = 20 dab
      0.73f * (97.0f / 255.0f),                // a rim pixel under a partial clip
  };
  constexpr int32_t kRun = 259;
  std::vector<uint8_t> base(4 * kRun), fast(4 * kRun), slow(4 * kRun);
  for (int32_t i = 0; i < kRun; ++i) {
    const uint8_t b = static_cast<uint8_t>(i);
    base[4 * i + 0] = b;
    base[4 * i + 1] = static_cast<uint8_t>(255 - b);
    base[4 * i + 2] = static_cast<uint8_t>(b ^ 0xa5);
    base[4 * i + 3] = static_cast<uint8_t>(b * 7);
  }
  for (const float v : coverages) {
    SCOPED_TRACE(v);
    std::vector<float> cover(kRun, v);
    cover[5] = 0.0f;  // left as it is
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      for (uint32_t s = 0; s < 86; ++s) {
        const uint32_t color = pack_rgba(static_cast<uint8_t>(s), static_cast<uint8_t>(s + 86),
                                         static_cast<uint8_t>(std::min(s + 172, 255u)),
                                         static_cast<uint8_t>(alpha));
        fast = base;
        slow = base;
        paint_dab_run(fast.data(), cover.data(), kRun, color);
        for (int32_t i = 0; i < kRun; ++i) {
          if (cover[i] > 0.0f) paint_one(slow.data() + 4 * i, color, cover[i]);
        }
        ASSERT_EQ(fast, slow) << "paint, colour " << std::hex << color;
      }
      const float t = static_cast<float>(alpha) / 255.0f;
      fast = base;
      slow = base;
      erase_dab_run(fast.data(), cover.data(), kRun, t);
      for (int32_t i = 0; i < kRun; ++i) erase_one(slow.data() + 4 * i, t, cover[i]);
      ASSERT_EQ(fast, slow) << "erase, alpha " << alpha;
    }
  }
}

// Dab rows in an opaque colour skip eight pixels that already hold it: the
// blend must give them back at every coverage. Every float in (0, 1] whose
// bits are a multiple of 1021 (a million, spread over every exponent) and
// the 4096 next to 1 and to 0, for channel values that push the products'
// rounding furthest (255, 254, 1) and some between.
TEST(DabBlend, AnOpaqueColourOverItselfStaysAtEveryCoverage) {
  const uint32_t colours[] = {pack_rgba(255, 254, 1, 255), pack_rgba(128, 127, 129, 255),
                              pack_rgba(0, 2, 253, 255), pack_rgba(200, 100, 51, 255)};
  constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);
  std::vector<float> cover;
  for (uint32_t bits = 1; bits <= kOne; bits += 1021) cover.push_back(std::bit_cast<float>(bits));
  for (uint32_t bits = 1; bits <= 4096; ++bits) {
    cover.push_back(std::bit_cast<float>(bits));
    cover.push_back(std::bit_cast<float>(kOne - bits));
  }
  cover.push_back(1.0f);
  const auto n = static_cast<int32_t>(cover.size());
  for (const uint32_t colour : colours) {
    SCOPED_TRACE(testing::Message() << std::hex << colour);
    std::vector<uint32_t> pixels(cover.size(), colour);
    paint_dab_run(reinterpret_cast<uint8_t*>(pixels.data()), cover.data(), n, colour);
    const auto changed = std::find_if(pixels.begin(), pixels.end(),
                                      [&](uint32_t p) { return p != colour; });
    ASSERT_EQ(changed, pixels.end()) << "coverage " << cover[size_t(changed - pixels.begin())];
  }
}

}  // namespace
}  // namespace morv
