/*
 * Checks the colour helpers one at a time: byte colours to HSL and back, the 256-entry curve
 * table, the luma plane and the Sobel gradient. Most expected values are worked out by hand, while
 * the HSL round trip and the curve tests also compare one result of the code with another. The
 * image helpers take a flat buffer with a width and height, and answer a buffer of the wrong size
 * with an empty result.
 */
#include "editing/color_math.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/raster.hpp"
#include "model/types.hpp"

namespace morv {
namespace {

// Hue is a fraction of a turn, so blue is 2/3. For {255, 0, 128} the red sector gives (0 - 128) /
// 255 = -0.502; adding 6 before dividing by 6 makes it 0.916 rather than a negative hue.
TEST(ColorMath, PixelHslOfKnownColours) {
  struct Case {
    const char* name;
    Rgb rgb;
    float h, s, l;
  } cases[] = {
      {"red", {255, 0, 0}, 0.0f, 1.0f, 0.5f},
      {"blue", {0, 0, 255}, 2.0f / 3.0f, 1.0f, 0.5f},
      {"green below blue wraps past 1",
       {255, 0, 128},
       (-128.0f / 255.0f + 6.0f) / 6.0f,
       1.0f,
       0.5f},
      {"grey", {90, 90, 90}, 0.0f, 0.0f, 90.0f / 255.0f},
      {"light side", {255, 200, 200}, 0.0f, 1.0f, (1.0f + 200.0f / 255.0f) * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hsl hsl = pixel_hsl(c.rgb[0], c.rgb[1], c.rgb[2]);
    EXPECT_NEAR(hsl.h, c.h, 1e-6f);
    EXPECT_NEAR(hsl.s, c.s, 1e-6f);
    EXPECT_NEAR(hsl.l, c.l, 1e-6f);
  }
}

TEST(ColorMath, HslToRgb) {
  EXPECT_EQ(hsl_to_rgb(0.0f, 1.0f, 0.5f), 0x0000FFu) << "pure red, top byte 0";
  EXPECT_EQ(hsl_to_rgb(0.3f, 0.0f, 0.5f), 0x808080u) << "grey of round(127.5)";
  EXPECT_EQ(hsl_to_rgb(0.3f, -2.0f, 0.2f), 0x333333u) << "negative saturation is grey";
  // Bytes → HSL → bytes gives the colour back.
  for (Rgb rgb : {Rgb{255, 128, 0}, Rgb{12, 200, 99}, Rgb{0, 0, 255}, Rgb{250, 240, 230}}) {
    const Hsl hsl = pixel_hsl(rgb[0], rgb[1], rgb[2]);
    // The packed alpha is 0 because hsl_to_rgb leaves the top byte 0; red sits in the lowest byte.
    EXPECT_EQ(hsl_to_rgb(hsl.h, hsl.s, hsl.l), pack_rgba(rgb[0], rgb[1], rgb[2], 0))
        << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
  }
}

std::array<uint8_t, 256> identity_lut() {
  std::array<uint8_t, 256> lut;
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(i);
  return lut;
}

TEST(ColorMath, CurveLutEdgeCases) {
  struct Case {
    const char* name;
    std::vector<CurvePoint> points;
  } identities[] = {
      {"no point", {}},
      {"one point", {{40, 200}}},
      {"all points at one x", {{70, 10}, {70, 250}, {70, 90}}},
      {"diagonal", {{0, 0}, {255, 255}}},
  };
  for (const Case& c : identities) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(build_curve_lut(c.points), identity_lut());
  }

  const auto invert = build_curve_lut({{0, 255}, {255, 0}});
  for (int i = 0; i < 256; ++i) EXPECT_EQ(invert[i], 255 - i);

  // Before the first point its y, after the last its y; the points may come unsorted.
  const auto inner = build_curve_lut({{200, 220}, {50, 20}});
  // Both loops include the end points themselves, 50 and 200, so the flat parts must join the
  // curve without a step.
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(inner[i], 20) << i;
  for (int i = 200; i < 256; ++i) EXPECT_EQ(inner[i], 220) << i;
  EXPECT_GT(inner[125], 20);
  EXPECT_LT(inner[125], 220);

  // Of points sharing an x the first given wins, wherever the sort puts them.
  EXPECT_EQ(build_curve_lut({{255, 255}, {128, 50}, {0, 0}, {128, 200}}),
            build_curve_lut({{0, 0}, {128, 50}, {255, 255}}));
}

TEST(ColorMath, CurveLutStaysMonotone) {
  // The slope falls from 250/128, about 1.95, to 5/127, about 0.04. A cubic with unlimited
  // tangents could rise above 250 past the middle point and come back down.
  const auto lut = build_curve_lut({{0, 0}, {128, 250}, {255, 255}});
  EXPECT_EQ(lut[0], 0);
  EXPECT_EQ(lut[128], 250);
  EXPECT_EQ(lut[255], 255);
  for (int i = 1; i < 256; ++i) EXPECT_LE(lut[i - 1], lut[i]) << i;
  // A flat middle segment stays flat: its tangents are limited to 0.
  const auto flat = build_curve_lut({{0, 0}, {100, 120}, {160, 120}, {255, 255}});
  for (int i = 100; i <= 160; ++i) EXPECT_EQ(flat[i], 120) << i;
}

TEST(ColorMath, LumaPlane) {
  const std::vector<uint8_t> px = {255, 255, 255, 0, 10, 20, 30, 255};
  const auto plane = luma_plane(px, 2, 1);
  ASSERT_EQ(plane.size(), 2u);
  // This compares floats exactly, so the sum keeps the grouping (red + green) + blue; another
  // grouping may differ in the last bit. The pixel's alpha of 0 does not darken it.
  EXPECT_EQ(plane[0], (0.299f * 255 + 0.587f * 255) + 0.114f * 255);
  EXPECT_EQ(plane[1], luma(10, 20, 30));
  EXPECT_TRUE(luma_plane(px, 3, 1).empty()) << "fewer pixels than width × height";
}

TEST(ColorMath, SobelMagnitude) {
  EXPECT_EQ(sobel_magnitude({7.0f}, 1, 1), std::vector<float>{0.0f});
  const std::vector<float> flat(12, 42.0f);
  EXPECT_EQ(sobel_magnitude(flat, 4, 3), std::vector<float>(12, 0.0f));
  // A vertical step: left column 0, the rest 1.
  const std::vector<float> step = {0, 1, 1, 0, 1, 1, 0, 1, 1};
  const auto g = sobel_magnitude(step, 3, 3);
  // At the centre the right column weighs 1 + 2 + 1 = 4 and the left column is 0, so the magnitude
  // is 4 with no division by the kernel's weight.
  EXPECT_FLOAT_EQ(g[4], 4.0f);
  EXPECT_FLOAT_EQ(g[0], 4.0f) << "row −1 reads row 0";
  EXPECT_FLOAT_EQ(g[2], 0.0f) << "column 3 reads column 2";
  EXPECT_TRUE(sobel_magnitude(step, 4, 3).empty());
}

}  // namespace
}  // namespace morv
