/*
 * Compares exact strings from the fixed-decimal and the shortest float formatting.
 */
#include "base/num_format.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(FormatFixed, RoundsTiesToEven) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  // 12.5 and 0.125 are exact in binary, so they are true ties: 12.5 goes down to 12, 13.5 up to
  // 14.
  const Case cases[] = {
      {150.0, 0, "150"}, {12.5, 0, "12"},  {13.5, 0, "14"},    {0.5, 0, "0"},
      {-2.5, 0, "-2"},   {2.0, 2, "2.00"}, {0.125, 2, "0.12"}, {83.33333206, 0, "83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.want);
  }
}

TEST(FormatShortest, PlainShortestRoundTrip) {
  struct Case {
    float value;
    const char* want;
  };
  // Just enough digits to read back the same float, without an exponent even for 1e-7f.
  const Case cases[] = {
      {250.0f / 255.0f, "0.98039216"}, {252.0f / 255.0f, "0.9882353"}, {1280.0f, "1280"},
      {1.0f, "1"},  {0.0f, "0"}, {-2.5f, "-2.5"}, {1e-7f, "0.0000001"}, {16777216.0f, "16777216"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(format_shortest(c.value), c.want);
  }
}

}  // namespace
}  // namespace morv
