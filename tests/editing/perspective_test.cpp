/*
 * Builds quads from a picture size and four corner offsets, warps labelled pixels into them, and
 * checks both the bounding box and the sampled bytes. Offsets are fractions of the picture's width
 * and height, and corners run clockwise from the top left. Quads that collapse or hold a NaN must
 * yield an empty result, which is why each successful warp is asserted before it is read.
 */
#include "editing/perspective.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morv {
namespace {

// Each pixel's colour names its column and row.
std::vector<uint8_t> labelled(uint32_t w, uint32_t h) {
  // The sum x + y wraps at 256, so only the first two channels identify a pixel on a 200-wide
  // picture.
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
  return px;
}

// Coordinates count from the top left of the warped box, not of the source picture, and must lie
// inside the box, as nothing is checked here.
const uint8_t* at(const WarpedImage& img, uint32_t x, uint32_t y) {
  return img.rgba.data() + (size_t{y} * img.bounds.width + x) * 4;
}

TEST(Perspective, WarpBoxesAndPixels) {
  const auto px = labelled(200, 100);
  const std::array<Vec2, 4> none{};
  const auto same = warp_image_to_quad(px, 200, 100, perspective_quad(200, 100, none));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->bounds.width, 200u);
  EXPECT_EQ(same->bounds.height, 100u);
  EXPECT_EQ(same->rgba, px);

  // An offset of 0.25 moves the top right corner by 0.25 · 200 = 50 px, to x = 250.
  const auto slanted = warp_image_to_quad(px, 200, 100, perspective_quad(200, 100, {Vec2{}, Vec2{0.25f, 0}, Vec2{}, Vec2{}}));
  ASSERT_TRUE(slanted);
  EXPECT_EQ(slanted->bounds.width, 250u);
  EXPECT_EQ(slanted->bounds.height, 100u);
  EXPECT_EQ(slanted->bounds.minx, 0.0f);
  // Top row reaches x 250; the bottom row stops at 200, right of it is empty.
  EXPECT_EQ(at(*slanted, 249, 0)[3], 255);
  // The right edge runs from (250, 0) to (200, 100), so at row 99 it is near x = 200 and column
  // 240 lies outside.
  EXPECT_EQ(std::vector<uint8_t>(at(*slanted, 240, 99), at(*slanted, 240, 99) + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(at(*slanted, 0, 50)[0], 0);

  const auto grown = warp_image_to_quad(px, 200, 100, perspective_quad(200, 100, {Vec2{-0.1f, -0.1f}, Vec2{}, Vec2{}, Vec2{}}));
  ASSERT_TRUE(grown);
  EXPECT_FLOAT_EQ(grown->bounds.minx, -20.0f);
  EXPECT_FLOAT_EQ(grown->bounds.miny, -10.0f);
  EXPECT_EQ(grown->bounds.width, 220u);
  EXPECT_EQ(grown->bounds.height, 110u);
}

TEST(Perspective, EdgeOfTheSquareSamplesTheLastColumn) {
  // A quad 1.5 px wide gives a box of 2 px; the second pixel's centre lies
  // exactly on u = 1, which must read column 1, not column 2.
  const std::vector<uint8_t> px{1, 0, 0, 255, 2, 0, 0, 255};
  const Quad quad{Vec2{0, 0}, Vec2{1.5f, 0}, Vec2{1.5f, 1}, Vec2{0, 1}};
  const auto out = warp_image_to_quad(px, 2, 1, quad);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->bounds.width, 2u);
  EXPECT_EQ(out->rgba[0], 1);
  EXPECT_EQ(out->rgba[4], 2);
  EXPECT_EQ(out->rgba[7], 255);
}

TEST(Perspective, DegenerateQuadsAreRefused) {
  const auto px = labelled(100, 100);
  struct Case {
    const char* name;
    std::array<Vec2, 4> offsets;
  } cases[] = {
      {"top corners coincide", {Vec2{0.5f, 0}, Vec2{-0.5f, 0}, Vec2{}, Vec2{}}},
      {"all on the centre", {Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}, Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}}},
      {"all on one line", {Vec2{0, 0.5f}, Vec2{0, 0.5f}, Vec2{0, -0.5f}, Vec2{0, -0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(warp_image_to_quad(px, 100, 100, perspective_quad(100, 100, c.offsets)));
  }
  EXPECT_FALSE(quad_bounds(Quad{Vec2{NAN, 0}, Vec2{}, Vec2{}, Vec2{}}));
  // The width of 6e9 does not fit in 32 bits and is expected to saturate, not wrap.
  EXPECT_EQ(quad_bounds(Quad{Vec2{-3e9f, 0}, Vec2{3e9f, 0}, Vec2{}, Vec2{}})->width, UINT32_MAX);
}

}  // namespace
}  // namespace morv
