/*
 * Checks how floating-point numbers become JSON text and that the text reads back to the same
 * bits. Fixed cases pin the spelling at each width, including where plain digits give way to an
 * exponent; non-finite values must come out as zero. A seeded random run then sends finite bit
 * patterns through the writer and JsonReader, tying the two together.
 */
#include "format/json_float.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "format/json_reader.hpp"

namespace morv {
namespace {

TEST(JsonFloat, ShortestFormsAtEachWidth) {
  struct Case {
    double value;
    bool f64;
    const char* want;
  };
  // The switch to exponents depends on the width: f32 keeps 1e12 in plain digits and f64 keeps
  // 1e15, while at the small end f32 keeps 0.000001 but f64 already writes 1e-6. The digits are
  // the fewest that identify the value: 123456789 is stored as the float 123456792, whose
  // neighbours are 8 away, so 123456790 is enough.
  const Case cases[] = {
      {1.0, false, "1.0"},
      {1500.0, false, "1500.0"},
      {12.5, false, "12.5"},
      {0.001, false, "0.001"},
      {0.1, false, "0.1"},
      {0.1, true, "0.1"},
      {-0.0, false, "-0.0"},
      {-0.0, true, "-0.0"},
      {0.0, true, "0.0"},
      {3.4028235e38, false, "3.4028235e+38"},
      {1e13, false, "1e+13"},
      {1e12, false, "1000000000000.0"},
      {0.0000001, false, "1e-7"},
      {0.0000001, true, "1e-7"},
      {1e16, true, "1e+16"},
      {1e15, true, "1000000000000000.0"},
      {123456789.0, false, "123456790.0"},
      {0.000001, false, "0.000001"},
      {0.000001, true, "1e-6"},
      {0.00001, true, "0.00001"},
      {-2.5e-10, false, "-2.5e-10"},
      {1.25e20, true, "1.25e+20"},
      {std::numeric_limits<double>::denorm_min(), true, "5e-324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.f64 ? json_f64(c.value) : json_f32(static_cast<float>(c.value)), c.want);
  }
}

// A non-finite value would otherwise make the saved file unreadable.
TEST(JsonFloat, NonFiniteWritesZero) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double v : values) {
    EXPECT_EQ(json_f64(v), "0.0");
    EXPECT_EQ(json_f32(static_cast<float>(v)), "0.0");
  }
}

TEST(JsonFloat, RandomBitPatternsRoundTripExactly) {
  std::mt19937_64 rng(20240611);
  int checked32 = 0;
  int checked64 = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const uint64_t bits = rng();
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    // NaN and infinities are left out because they are written as 0.0 and cannot come back.
    if (std::isfinite(f)) {
      const std::string text = json_f32(f);
      JsonReader r(text);
      float back = 0;
      ASSERT_TRUE(r.read_f32(back) && r.expect_end()) << text;
      // Bits are compared rather than values, since -0.0 == 0.0 would hide a lost sign.
      ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(f)) << text;
      ++checked32;
    }
    const double d = std::bit_cast<double>(bits);
    if (std::isfinite(d)) {
      const std::string text = json_f64(d);
      JsonReader r(text);
      double back = 0;
      ASSERT_TRUE(r.read_f64(back) && r.expect_end()) << text;
      ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d)) << text;
      ++checked64;
    }
  }
  // Guards against a loop that skips nearly everything. One float pattern in 256 is non-finite, so
  // about 996,000 of the million are checked; for doubles it is one in 2048.
  EXPECT_GT(checked32, 990'000);
  EXPECT_GT(checked64, 990'000);
}

}  // namespace
}  // namespace morv
