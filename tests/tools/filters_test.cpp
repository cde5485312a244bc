#include "tools/filters.hpp"

#include <gtest/gtest.h>

#include "model/types.hpp"
#include "pixel_reference.hpp"

namespace morv {
namespace {

using P = AdjustmentPreset;
using Bytes = std::vector<uint8_t>;

Bytes filtered(P preset, Bytes px, uint32_t w, uint32_t h) {
  apply_adjustment_preset(preset, px, w, h);
  return px;
}

Bytes uniform(uint32_t w, uint32_t h, Rgba c) {
  Bytes px;
  for (size_t i = 0; i < size_t{w} * h; ++i) px.insert(px.end(), c.begin(), c.end());
  return px;
}

Bytes one(P preset, Rgba c) { return filtered(preset, Bytes(c.begin(), c.end()), 1, 1); }

TEST(Filters, PointFilters) {
  const struct Case {
    P preset;
    Rgba in, out;
  } cases[] = {
      {P::Brighter, {213, 100, 0, 9}, {255, 120, 0, 9}},
      {P::Darker, {255, 100, 0, 9}, {211, 83, 0, 9}},
      {P::Contrast, {0, 128, 200, 9}, {0, 128, 218, 9}},
      {P::Grayscale, {255, 0, 0, 9}, {76, 76, 76, 9}},
      {P::Invert, {0, 0, 0, 0}, {255, 255, 255, 0}},
      {P::FilmGrain, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {P::FilmGrain, {255, 255, 255, 3}, {255, 255, 255, 3}},
      // 1 × 1: the vignette does nothing, so desaturation and the warm cast.
      {P::Vintage, {200, 100, 50, 7}, {203, 103, 54, 7}},
      {P::OilPainting, {200, 100, 50, 7}, {200, 100, 50, 7}},
      {P::Blur, {200, 100, 50, 7}, {200, 100, 50, 7}},
      {P::Sharpen, {200, 100, 50, 7}, {200, 100, 50, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.preset));
    EXPECT_EQ(one(c.preset, c.in), Bytes(c.out.begin(), c.out.end()));
  }
  // Film grain depends on the pixel index and luma only: a second run over
  // the same input gives the same output.
  const Bytes px = reference::random_picture(30, 20, 2);
  EXPECT_EQ(filtered(P::FilmGrain, px, 30, 20), filtered(P::FilmGrain, px, 30, 20));
  EXPECT_NE(filtered(P::FilmGrain, px, 30, 20), px);
}

TEST(Filters, EdgeFiltersOnUniformAndEdgedPictures) {
  const struct Case {
    P preset;
    uint8_t in, out;
  } comic[] = {{P::Comic, 128, 153}, {P::Comic, 25, 0}, {P::Comic, 26, 51}, {P::Sketch, 90, 255},
               {P::Canny, 90, 255}};
  for (const Case& c : comic) {
    SCOPED_TRACE(testing::Message() << int(c.preset) << " " << int(c.in));
    EXPECT_EQ(filtered(c.preset, uniform(6, 5, {c.in, c.in, c.in, 77}), 6, 5),
              uniform(6, 5, {c.out, c.out, c.out, 77}));
  }
  // A sharp vertical black / white edge darkens both of its sides.
  Bytes edge;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) edge.insert(edge.end(), {uint8_t(x < 4 ? 0 : 255), 0, 0, 255});
  for (size_t i = 0; i < edge.size(); i += 4) edge[i + 1] = edge[i + 2] = edge[i];
  const Bytes sketch = filtered(P::Sketch, edge, 8, 4);
  EXPECT_LT(sketch[(8 + 3) * 4], 128);
  EXPECT_LT(sketch[(8 + 4) * 4], 128);
  EXPECT_EQ(sketch[(8 + 0) * 4], 255);
  EXPECT_EQ(sketch[(8 + 7) * 4], 255);
}

TEST(Filters, AutoLevels) {
  EXPECT_EQ(filtered(P::AutoLevels, uniform(4, 4, {90, 10, 200, 5}), 4, 4),
            uniform(4, 4, {90, 10, 200, 5}));
  Bytes ramp;
  for (int r = 0; r < 100; ++r) ramp.insert(ramp.end(), {uint8_t(r), 50, 50, 255});
  const Bytes out = filtered(P::AutoLevels, ramp, 10, 10);
  EXPECT_EQ(out[98 * 4], 255);
  EXPECT_EQ(out[99 * 4], 255);
  EXPECT_EQ(out[49 * 4], 127) << "49 · 255 / 98 = 127.5, truncated";
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 50) << "a uniform channel is kept";
}

TEST(Filters, CannyThresholds) {
  // One row of suppressed magnitudes: 500 is strong, 200 weak (kept beside
  // a strong one), 199.99 neither; a lone weak pixel is no edge.
  const std::vector<float> n = {500, 200, 0, 0, 300, 0, 0, 500, 199.99f, 0};
  EXPECT_EQ(canny_edges_from_suppressed(n, 10, 1),
            (Bytes{1, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
  // Weak pixels chain through diagonals to a strong one.
  const std::vector<float> chain = {500, 0, 0, 0, 250, 0, 0, 0, 250};
  EXPECT_EQ(canny_edges_from_suppressed(chain, 3, 3), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(Filters, BlurAndSharpenMatchTheirReferences) {
  // Blur: a 2-pixel row becomes the integer mean, alpha included.
  const Bytes pair = {200, 0, 10, 255, 101, 0, 0, 0};
  EXPECT_EQ(filtered(P::Blur, pair, 2, 1), (Bytes{150, 0, 5, 127, 150, 0, 5, 127}));
  EXPECT_EQ(box_blur_pass_rgba(Bytes{0, 0, 0, 0, 255, 255, 255, 255}, 2, 1, true),
            (Bytes{127, 127, 127, 127, 127, 127, 127, 127}));
  for (const auto& [w, h] : {std::pair{1u, 1u}, {3u, 7u}, {67u, 45u}, {300u, 257u}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const Bytes px = reference::random_picture(w, h, w + h);
    EXPECT_EQ(filtered(P::Sharpen, px, w, h), reference::sharpen(px, w, h));
  }
}

// Neighbourhood filters need the whole picture; point filters run over
// every whole pixel whatever the size says.
TEST(Filters, NeighbourhoodFiltersNeedTheWholePicture) {
  const Bytes px = reference::random_picture(5, 4, 1);
  Bytes short_px = px;
  short_px.pop_back();
  for (P p : {P::Sharpen, P::Blur, P::Sketch, P::Comic, P::OilPainting, P::Watercolor, P::Canny}) {
    SCOPED_TRACE(static_cast<int>(p));
    EXPECT_EQ(filtered(p, short_px, 5, 4), short_px);
    EXPECT_EQ(filtered(p, px, 0, 0), px);
    EXPECT_NE(filtered(p, px, 5, 4), px);
    const Bytes out = filtered(p, px, 5, 4);
    if (p == P::Blur) continue;
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(out[i], px[i]) << "alpha kept";
  }
  EXPECT_EQ(filtered(P::FilmGrain, px, 0, 4), px);
  EXPECT_EQ(filtered(P::Vintage, px, 5, 0), px);
  EXPECT_NE(filtered(P::Invert, px, 0, 0), px);
}

}  // namespace
}  // namespace morv
