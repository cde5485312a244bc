/*
 * Checks number conversions at the inputs where a plain C++ cast would be undefined or would round
 * differently, then the helpers for hashing and float bits.
 */
#include "base/num.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morv {
namespace {

TEST(Num, SaturatingCastsAndRounding) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Wide enough for the int32_t and uint8_t results alike, so one table serves every helper.
    int64_t got;
    int64_t want;
  };
  // Out-of-range values stop at the nearest limit and NaN becomes 0. Casts drop the fraction, so
  // -2.7 gives -2, whereas floor_to takes -0.5 down to -1.
  const Case cases[] = {
      {"NaN", sat_cast<int32_t>(nan), 0},
      {"+inf", sat_cast<int32_t>(inf), 2147483647},
      {"-inf", sat_cast<int32_t>(-inf), -2147483648LL},
      {"-3e9", sat_cast<int32_t>(-3e9), -2147483648LL},
      {"max + 0.5", sat_cast<int32_t>(2147483647.5), 2147483647},
      {"float max", sat_cast<int32_t>(3.0e38f), 2147483647},
      {"truncates toward zero", sat_cast<int32_t>(-2.7), -2},
      {"u8 of 300", sat_cast<uint8_t>(300.0f), 255},
      {"u8 of -1", sat_cast<uint8_t>(-1.0f), 0},
      {"round 2.5", static_cast<int64_t>(round_half_away(2.5)), 3},
      {"round -2.5", static_cast<int64_t>(round_half_away(-2.5f)), -3},
      {"trunc_byte 255.9", trunc_byte(255.9f), 255},
      {"trunc_byte -0.1", trunc_byte(-0.1f), 0},
      {"trunc_byte NaN", trunc_byte(std::nanf("")), 0},
      {"trunc_byte 12.99", trunc_byte(12.99), 12},
      {"round_byte 127.5", round_byte(127.5f), 128},
      {"round_byte 300", round_byte(300.0f), 255},
      {"round_byte NaN", round_byte(nan), 0},
      {"floor_to -0.5", floor_to<int32_t>(-0.5f), -1},
      {"ceil_to NaN", ceil_to<int32_t>(std::nanf("")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  // The number wins over NaN, whichever side the NaN is on.
  EXPECT_EQ(nan_max(std::nanf(""), 4.0f), 4.0f);
  EXPECT_EQ(nan_min(4.0, nan), 4.0);
}

TEST(Num, FnvMixWrapsAndUsesWholeValues) {
  // With zero mixed in only the multiplication shows, and it must wrap at 64 bits.
  EXPECT_EQ(fnv_mix(kFnvOffset, 0), 0xaf63bd4c8601b7dfull);
  EXPECT_EQ(bits(1.0f), 0x3f800000u);
  EXPECT_EQ(bits(kTwoPiF), bits(6.2831855f));
}

}  // namespace
}  // namespace morv
