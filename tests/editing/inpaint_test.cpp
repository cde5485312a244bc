#include "editing/inpaint.hpp"

#include <gtest/gtest.h>

#include "model/types.hpp"
#include "pixel_reference.hpp"

#include <tuple>

namespace morv {
namespace {

using Bytes = std::vector<uint8_t>;

// A rectangle of 1s (and a few 2s) inside a zero mask.
Bytes rect_mask(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  Bytes mask(size_t{w} * h, 0);
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0; x < x1; ++x) mask[size_t{y} * w + x] = (x + y) % 7 == 0 ? 2 : 1;
  return mask;
}

TEST(Inpaint, Rounds) {
  EXPECT_EQ(inpaint_rounds(10, 10), 20u);
  EXPECT_EQ(inpaint_rounds(100, 40), 50u);
  EXPECT_EQ(inpaint_rounds(3000, 2000), 200u);
}

// Seeding from the region's border and working in its bounding box gives
// the bytes of the whole-picture formulas.
TEST(Inpaint, MatchesTheReference) {
  const struct Case {
    uint32_t w, h, x0, y0, x1, y1;
  } cases[] = {{3, 7, 1, 2, 2, 6}, {67, 45, 0, 0, 20, 10}, {67, 45, 30, 20, 67, 45},
               {300, 257, 100, 90, 160, 200}, {40, 30, 0, 0, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.x0 << "," << c.y0);
    const Bytes px = reference::random_picture(c.w, c.h, c.w ^ c.x0);
    const Bytes mask = rect_mask(c.w, c.h, c.x0, c.y0, c.x1, c.y1);
    Bytes fast = px;
    inpaint_region(fast, c.w, c.h, mask);
    EXPECT_EQ(fast, reference::inpaint(px, c.w, c.h, mask));
  }
}

TEST(Inpaint, EdgeCases) {
  // A marked 1 × 1 picture has no neighbour: unchanged.
  Bytes one = {9, 8, 7, 6};
  inpaint_region(one, 1, 1, {1});
  EXPECT_EQ(one, (Bytes{9, 8, 7, 6}));

  // A mask of 2s alone marks nothing for the inpainting, everything for the
  // red-eye fix.
  Bytes red = {200, 100, 100, 255, 10, 20, 30, 255};
  inpaint_region(red, 2, 1, {2, 2});
  EXPECT_EQ(red, (Bytes{200, 100, 100, 255, 10, 20, 30, 255}));
  fix_red_eye(red, 2, 1, {2, 2});
  EXPECT_EQ(red[0], 100);

  // An all-1 mask diffuses the picture's own colours.
  Bytes two = {0, 0, 0, 255, 200, 100, 50, 255};
  inpaint_region(two, 2, 1, {1, 1});
  EXPECT_EQ(two, (Bytes{0, 0, 0, 255, 200, 100, 50, 255})) << "20 swaps of the pair: even";
  const Bytes px = reference::random_picture(5, 4, 3);
  Bytes all = px;
  inpaint_region(all, 5, 4, Bytes(20, 1));
  EXPECT_EQ(all, reference::inpaint(px, 5, 4, Bytes(20, 1)));
  EXPECT_NE(all, px);

  // A transparent border's alpha spreads into the region like a colour.
  Bytes clear = {0, 0, 0, 0, 90, 90, 90, 255, 90, 90, 90, 255};
  inpaint_region(clear, 3, 1, {0, 1, 1});
  EXPECT_EQ(clear[7], 0);
  EXPECT_EQ(clear[11], 0);

  // Inputs that do not fit together leave the pixels alone.
  const Bytes before = reference::random_picture(4, 4, 8);
  for (const auto& [w, h, mask, bytes] :
       {std::tuple{4u, 4u, Bytes(15, 1), before.size()}, std::tuple{4u, 0u, Bytes(0), before.size()},
        std::tuple{4u, 4u, Bytes(16, 1), before.size() - 1}}) {
    Bytes p(before.begin(), before.begin() + std::ptrdiff_t(bytes));
    const Bytes copy = p;
    inpaint_region(p, w, h, mask);
    smooth_masked_pixels(p, w, h, mask, 1.0f);
    fix_red_eye(p, w, h, mask);
    EXPECT_EQ(p, copy);
  }
}

TEST(Smooth, StrengthAndEdges) {
  const Bytes px = reference::random_picture(67, 45, 12);
  Bytes mask(67 * 45, 0);
  for (size_t i = 0; i < mask.size(); i += 3) mask[i] = 1;
  mask[5] = 2;
  for (float s : {0.0f, 0.7f, 1.0f, 3.0f}) {
    SCOPED_TRACE(s);
    Bytes out = px;
    smooth_masked_pixels(out, 67, 45, mask, s);
    EXPECT_EQ(out, reference::smooth(px, 67, 45, mask, s));
    if (s == 0.0f) {
      EXPECT_EQ(out, px);
    }
  }
  // Beside a strong edge only the pixel's own side counts.
  Bytes edge;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const uint8_t v = x < 5 ? uint8_t(10 + (x + y) % 3) : 240;
      edge.insert(edge.end(), {v, v, v, 255});
    }
  Bytes out = edge;
  smooth_masked_pixels(out, 9, 9, Bytes(81, 1), 1.0f);
  EXPECT_LE(out[(4 * 9 + 4) * 4], 12);
  EXPECT_EQ(out[(4 * 9 + 5) * 4], 240);
}

TEST(RedEye, Table) {
  const struct Case {
    Rgba in;
    uint8_t r;
  } cases[] = {{{200, 100, 100, 255}, 100}, {{131, 100, 100, 255}, 100},
               {{130, 100, 100, 255}, 130}, {{60, 0, 0, 255}, 60},
               {{200, 180, 100, 255}, 200}};
  for (const Case& c : cases) {
    Bytes px(c.in.begin(), c.in.end());
    fix_red_eye(px, 1, 1, {1});
    EXPECT_EQ(px, (Bytes{c.r, c.in[1], c.in[2], c.in[3]})) << int(c.in[0]);
    px.assign(c.in.begin(), c.in.end());
    fix_red_eye(px, 1, 1, {0});
    EXPECT_EQ(px[0], c.in[0]) << "unmarked";
  }
}

}  // namespace
}  // namespace morv
