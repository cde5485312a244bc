#include "platform/os/icon.hpp"

#include <gtest/gtest.h>

#include <array>

namespace morv {
namespace {

std::array<uint8_t, 4> at(const IconPicture& icon, uint32_t x, uint32_t y) {
  const uint8_t* p = &icon.rgba[(size_t{y} * icon.size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, ShapesAt256) {
  const IconPicture icon = app_icon(256);
  ASSERT_EQ(icon.rgba.size(), 256u * 256 * 4);
  EXPECT_EQ(at(icon, 5, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(icon, 128, 20), (std::array<uint8_t, 4>{250, 250, 252, 255}));
  EXPECT_EQ(at(icon, 128, 128)[3], 255);
  // (101, 101) lies only in the red disc, fully covered: #DE3131 at 205/255
  // over the opaque tile colour, truncated.
  const float a = 205.0f / 255.0f;
  auto mix = [a](float src, float dst) { return static_cast<uint8_t>(a * src + (1 - a) * dst); };
  EXPECT_EQ(at(icon, 101, 101),
            (std::array<uint8_t, 4>{mix(222, 250), mix(49, 250), mix(49, 252), 255}));
}

TEST(AppIcon, ScalesAndDegenerateSizes) {
  EXPECT_TRUE(app_icon(0).rgba.empty());
  const IconPicture one = app_icon(1);
  ASSERT_EQ(one.rgba.size(), 4u);
  EXPECT_GT(one.rgba[3], 0);
  // The 512 picture is the 256 one at double scale: shape centres and the
  // tile edge land on the doubled positions.
  const IconPicture small = app_icon(256), big = app_icon(512);
  for (auto [x, y] : {std::pair{101, 101}, {155, 101}, {101, 155}, {155, 155}, {128, 20}, {5, 5}}) {
    SCOPED_TRACE(x * 1000 + y);
    EXPECT_EQ(at(big, 2 * x, 2 * y), at(small, x, y));
  }
}

}  // namespace
}  // namespace morv
