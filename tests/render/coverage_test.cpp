#include "render/coverage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace morv {
namespace {

constexpr PixelRect kDoc{0, 0, 64, 64};

Path square(float x0, float y0, float x1, float y1, bool clockwise = true) {
  Path p;
  if (clockwise) {
    p.contours.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  } else {
    p.contours.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  }
  return p;
}

TEST(Coverage, WholePixelsAreFullAndEdgesAntiAliased) {
  const CoverageMask m = rasterize_path(square(2, 2, 6.5f, 5), kDoc);
  EXPECT_EQ(m.rect, (PixelRect{2, 2, 7, 5}));
  EXPECT_EQ(m.at(2, 2), 255);
  EXPECT_EQ(m.at(5, 4), 255);
  EXPECT_NEAR(m.at(6, 3), 128, 2);
  EXPECT_EQ(m.stride % 4, 0u);
}

TEST(Coverage, NonZeroWindingAddsOverlapsOfEitherTurn) {
  // Two overlapping squares turning opposite ways: under the even-odd rule
  // the overlap would be empty; under non-zero it is covered only when the
  // windings do not cancel, so the same turn keeps it and opposite turns do not.
  Path same = square(0, 0, 10, 10);
  same.contours.push_back(square(5, 5, 15, 15).contours[0]);
  EXPECT_EQ(rasterize_path(same, kDoc).at(7, 7), 255);
  Path opposite = square(0, 0, 10, 10);
  opposite.contours.push_back(square(5, 5, 15, 15, false).contours[0]);
  EXPECT_EQ(rasterize_path(opposite, kDoc).at(7, 7), 0);
}

TEST(Coverage, NonFiniteContoursAreLeftOutAndEmptyPathsGiveNoMask) {
  Path p = square(1, 1, 3, 3);
  p.contours.push_back({{std::numeric_limits<float>::quiet_NaN(), 0}, {50, 50}, {60, 10}});
  const CoverageMask m = rasterize_path(p, kDoc);
  EXPECT_EQ(m.rect, (PixelRect{1, 1, 3, 3}));
  EXPECT_TRUE(rasterize_path(Path{}, kDoc).empty());
  EXPECT_TRUE(rasterize_path(square(100, 100, 120, 120), kDoc).empty()) << "outside the limit";
}

// The compositor repaints a changed area with masks limited to its rows:
// each pixel must get the coverage it has in the whole path's mask.
TEST(Coverage, ABandOfRowsGivesThatBandOfTheWholeMask) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(-10.0f, 74.0f);
  std::uniform_int_distribution<int32_t> edge(0, 64);
  for (int trial = 0; trial < 50; ++trial) {
    Path path;
    for (int c = 0; c < 4; ++c) {
      path.contours.push_back({{coord(rng), coord(rng)},
                               {coord(rng), coord(rng)},
                               {coord(rng), coord(rng)},
                               {coord(rng), coord(rng)}});
    }
    const CoverageMask whole = rasterize_path(path, kDoc);
    int32_t x0 = edge(rng), x1 = edge(rng), y0 = edge(rng), y1 = edge(rng);
    const PixelRect part{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const CoverageMask piece = rasterize_path(path, kDoc, part);
    SCOPED_TRACE(trial);
    if (intersect(whole.rect, part).empty()) {
      EXPECT_TRUE(piece.empty());
      continue;
    }
    ASSERT_EQ(piece.rect, (PixelRect{whole.rect.x0, std::max(whole.rect.y0, part.y0), whole.rect.x1,
                                     std::min(whole.rect.y1, part.y1)}));
    for (int32_t y = piece.rect.y0; y < piece.rect.y1; ++y) {
      for (int32_t x = piece.rect.x0; x < piece.rect.x1; ++x) {
        ASSERT_EQ(piece.at(x, y), whole.at(x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace morv
