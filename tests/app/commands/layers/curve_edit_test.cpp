// The free-curve editor's rules on plain point lists and a fixed 255 × 255
// rectangle (one screen point per curve unit, y up from the bottom at 300).
#include "app/commands/layers/curve_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morv {
namespace {

using Points = std::vector<CurvePoint>;
constexpr CurveRect kRect{100.0f, 45.0f, 355.0f, 300.0f};

// The screen point of curve position (x, y).
Vec2 at(float x, float y) { return {kRect.left + x, kRect.bottom - y}; }

TEST(NearestCurvePoint, DistanceTiesAndFirstIndex) {
  // An empty list has no nearest point, so the result is empty and must be tested before it is
  // read.
  EXPECT_FALSE(nearest_curve_point({}, 0, kRect, at(0, 0)));
  const Points points{{10, 10}, {40, 50}, {70, 10}};
  const auto hit = nearest_curve_point(points, 0, kRect, at(43, 46));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->index, 1u);
  // The pointer is 3 to the right of (40, 50) and 4 below it, so the distance is √(9 + 16) = 5.
  EXPECT_FLOAT_EQ(hit->distance, 5.0f);
  // Midway between the first and the last point: the earlier wins.
  const auto tie = nearest_curve_point(points, 0, kRect, at(40, 10));
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->index, 0u);
  EXPECT_FLOAT_EQ(tie->distance, 30.0f);
  // The second argument is added to the index found: the third point has index 2, and 4 + 2 gives
  // 6.
  EXPECT_EQ(nearest_curve_point(points, 4, kRect, at(70, 12))->index, 6u);
  // A wider rectangle: x scales, the formula holds.
  const CurveRect wide{0.0f, 0.0f, 510.0f, 255.0f};
  // At 510 wide, x = 255 lies at screen x 510, which is 10 from the pointer at 500. Distances are
  // therefore measured on screen, not in curve units.
  EXPECT_FLOAT_EQ(nearest_curve_point({{255, 0}}, 0, wide, {500.0f, 255.0f})->distance, 10.0f);
}

TEST(CurveClicks, AddAndRemoveWithinTheirLimits) {
  struct Case {
    const char* name;
    Points points;
    Vec2 pointer;
    bool secondary;
    Points expected;
  };
  Points sixteen;
  // The last point is 15 · 17 = 255, so the full list spans the whole range and still has free x
  // values between its points, such as 30.
  for (uint8_t i = 0; i < 16; ++i) sixteen.emplace_back(i * 17, i * 17);
  const Points identity{{0, 0}, {255, 255}};
  // New positions are rounded to whole units: (100.4, 30.6) becomes (100, 31). The pointer (6, 8)
  // is exactly √(36 + 64) = 10 from the origin, so the limit itself still counts as being on the
  // point.
  const Case cases[] = {
      {"a click in an empty place adds a point, sorted", identity, at(100.4f, 30.6f), false,
       {{0, 0}, {100, 31}, {255, 255}}},
      {"sixteen points: nothing added", sixteen, at(30, 200), false, sixteen},
      {"a click at a used x, far from its point", {{0, 0}, {128, 128}, {255, 255}},
       at(128, 10), false, {{0, 0}, {128, 128}, {255, 255}}},
      {"a click within 10 points of a point", identity, at(6, 8), false, identity},
      {"a right-click on a point of three removes it", {{0, 0}, {128, 128}, {255, 255}},
       at(130, 125), true, identity},
      {"a right-click on a point of two removes nothing", identity, at(0, 0), true, identity},
      {"a right-click far from any point", {{0, 0}, {128, 128}, {255, 255}}, at(60, 200), true,
       {{0, 0}, {128, 128}, {255, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points points = c.points;
    const bool changed = c.secondary ? remove_curve_point(points, kRect, c.pointer)
                                     : add_curve_point(points, kRect, c.pointer);
    EXPECT_EQ(points, c.expected);
    // Both functions edit the list in place, and their return value has to agree with whether the
    // list really changed.
    EXPECT_EQ(changed, points != c.points);
  }
}

TEST(CurveDrag, PointsStopBeforeTheirNeighboursAndInsideTheArea) {
  Points points{{0, 0}, {100, 100}, {180, 200}, {255, 255}};
  drag_curve_point(points, 1, curve_position(kRect, at(240, 120)));
  // The pointer asks for x = 240 but the next point is at 180, so x stops one unit before it at
  // 179; y has no neighbour to respect and becomes 120.
  EXPECT_EQ(points[1], CurvePoint(179, 120));
  drag_curve_point(points, 0, curve_position(kRect, at(-40, -30)));
  EXPECT_EQ(points[0], CurvePoint(0, 0));
  drag_curve_point(points, 3, curve_position(kRect, at(400, 400)));
  EXPECT_EQ(points[3], CurvePoint(255, 255));
  const Points before = points;
  drag_curve_point(points, 4, {10, 10});
  EXPECT_EQ(points, before) << "an index past the list";
}

TEST(CurveDrag, ListsReadUnsortedAreNormalisedBeforeAnyChange) {
  Points points{{200, 10}, {50, 60}, {50, 70}, {255, 255}};
  EXPECT_TRUE(normalise_curve_points(points));
  // Points are sorted by x, and of two points that share x = 50 the one listed first, (50, 60), is
  // kept.
  EXPECT_EQ(points, (Points{{50, 60}, {200, 10}, {255, 255}}));
  EXPECT_FALSE(normalise_curve_points(points));
  // Bounds that could have crossed: each point stays between its neighbours.
  for (size_t i = 0; i < points.size(); ++i) {
    // Each point is pushed to both corners in turn. Point 0 is stopped by its neighbour at 200 and
    // ends at 199; point 1 then has the range from 200 to 254.
    drag_curve_point(points, i, {0.0f, 0.0f});
    drag_curve_point(points, i, {255.0f, 255.0f});
  }
  for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].first, points[i].first);
}

TEST(CurveSamples, TheIdentityLiesOnTheDiagonal) {
  const auto samples = curve_samples({{0, 0}, {255, 255}}, kRect);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Sample i lies i / 64 of the way across. For i = 1 that is x = 3.98, left unrounded, while
    // the height is rounded to 4.
    const float t = static_cast<float>(i) / 64.0f;
    EXPECT_FLOAT_EQ(samples[i].x, kRect.left + 255.0f * t);
    // The table holds whole values: round(255 · i / 64) on the diagonal.
    EXPECT_FLOAT_EQ(samples[i].y, kRect.bottom - std::round(255.0f * t)) << i;
  }
}

}  // namespace
}  // namespace morv
