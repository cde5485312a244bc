#include "editing/pen_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morv {
namespace {

Anchor corner(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

TEST(PenPath, SampleCountFollowsTheChord) {
  struct Case {
    const char* name;
    std::vector<Anchor> anchors;
    bool closed;
    size_t points;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Handles 500 px out on anchors 2 px apart: the chord, not the curve, decides.
  const Anchor far_out{{2, 0}, {2, -500}, {2, 500}};
  const Anchor far_in{{0, 0}, {0, 500}, {0, -500}};
  const Case cases[] = {
      {"none", {}, false, 0},
      {"one", {corner(3, 4)}, true, 1},
      {"2 px", {corner(0, 0), corner(2, 0)}, false, 3},
      {"100 px", {corner(0, 0), corner(60, 80)}, false, 26},
      {"100 px closed", {corner(0, 0), corner(60, 80)}, true, 51},
      {"1000 px", {corner(0, 0), corner(1000, 0)}, false, 161},
      {"long handles", {far_in, far_out}, false, 3},
      {"not a number", {corner(0, 0), corner(nan, 0)}, false, 3},
      {"triangle", {corner(0, 0), corner(40, 0), corner(20, 30)}, true, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vec2> pts = flatten_pen_path(c.anchors, c.closed);
    ASSERT_EQ(pts.size(), c.points);
    // A NaN coordinate spreads to every sample; only the count matters there.
    if (c.anchors.empty() || std::isnan(c.anchors.back().pos.x)) continue;
    EXPECT_EQ(pts.front(), c.anchors.front().pos);
    EXPECT_EQ(pts.back(), c.closed ? c.anchors.front().pos : c.anchors.back().pos);
  }
}

TEST(PenPath, SamplesTheCubicEvenlyInItsParameter) {
  // A straight segment with handles at its thirds is traversed at even speed.
  const Anchor a{{0, 0}, {0, 0}, {40, 0}}, b{{120, 0}, {80, 0}, {120, 0}};
  const std::vector<Vec2> pts = flatten_pen_path({a, b}, false);
  ASSERT_EQ(pts.size(), 31u);
  for (size_t k = 0; k < pts.size(); ++k) {
    EXPECT_NEAR(pts[k].x, 4.0f * static_cast<float>(k), 1e-3f) << k;
    EXPECT_EQ(pts[k].y, 0.0f);
  }
  // A bent handle pulls the midpoint: 3/8 of the handle offset at t = 1/2.
  const Anchor c{{0, 0}, {0, 0}, {0, 80}}, d{{40, 0}, {40, 0}, {40, 0}};
  const std::vector<Vec2> bent = flatten_pen_path({c, d}, false);
  ASSERT_EQ(bent.size(), 11u);
  EXPECT_NEAR(bent[5].y, 30.0f, 1e-4f);
}

}  // namespace
}  // namespace morv
