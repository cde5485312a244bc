#include "editing/shape_boolean.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morv {
namespace {

std::vector<DVec2> rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST(ShapeBoolean, PolygonIsClosedOnce) {
  const std::vector<StrokePoint> open{{{1, 2}, 1}, {{3, 2}, 1}, {{3, 5}, 1}};
  EXPECT_EQ(shape_to_polygon(open), (std::vector<DVec2>{{1, 2}, {3, 2}, {3, 5}, {1, 2}}));
  std::vector<StrokePoint> closed = open;
  closed.push_back(open[0]);
  EXPECT_EQ(shape_to_polygon(closed).size(), 4u);
}

TEST(ShapeBoolean, GridTruncatesTowardZeroAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t hi = 0x3FFFFFFFFFFFFFFFLL;
  struct Case {
    double in;
    int64_t out;
  };
  for (const Case& c : {Case{double(10.129f), 1012}, Case{double(-10.129f), -1012}, Case{0.009, 0},
                        Case{std::nan(""), 0}, Case{inf, hi}, Case{-inf, -hi}, Case{1e300, hi}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_boolean_grid(c.in), c.out);
  }
  // And back: the truncated grid value divided by 100.
  const BooleanResult r =
      shape_boolean(rect(-10.129f, -10.129f, 10.129f, 10.129f), rect(0, 0, 5, 5), BooleanOp::Union);
  ASSERT_EQ(r.outcome, BooleanOutcome::Rings);
  for (Vec2 p : r.rings[0]) {
    EXPECT_TRUE(p.x == 10.12f || p.x == -10.12f) << p.x;
    EXPECT_TRUE(p.y == 10.12f || p.y == -10.12f) << p.y;
  }
}

TEST(ShapeBoolean, OutcomesOfTheThreeOperations) {
  struct Case {
    const char* name;
    std::vector<DVec2> subject, clip;
    BooleanOp op;
    BooleanOutcome outcome;
    std::vector<float> areas;  // larger first
  };
  const auto big = rect(0, 0, 100, 100);
  // A U-shape whose opening a bar closes: the union encloses an area.
  const std::vector<DVec2> u{{0, 0},  {10, 0},  {10, 50}, {40, 50}, {40, 0},
                             {50, 0}, {50, 60}, {0, 60},  {0, 0}};
  const Case cases[] = {
      {"overlapping union",
       rect(0, 0, 10, 10),
       rect(5, 5, 15, 15),
       BooleanOp::Union,
       BooleanOutcome::Rings,
       {175}},
      {"disjoint union",
       rect(0, 0, 10, 10),
       rect(20, 0, 40, 20),
       BooleanOp::Union,
       BooleanOutcome::Rings,
       {400, 100}},
      {"cut in two",
       big,
       rect(30, -10, 50, 110),
       BooleanOp::Subtract,
       BooleanOutcome::Rings,
       {5000, 3000}},
      {"intersection",
       big,
       rect(90, 90, 120, 120),
       BooleanOp::Intersection,
       BooleanOutcome::Rings,
       {100}},
      {"hole in a subtraction",
       big,
       rect(40, 40, 60, 60),
       BooleanOp::Subtract,
       BooleanOutcome::Hole,
       {}},
      {"hole in a union", u, rect(0, 0, 50, 10), BooleanOp::Union, BooleanOutcome::Hole, {}},
      {"lower inside upper",
       rect(40, 40, 60, 60),
       big,
       BooleanOp::Subtract,
       BooleanOutcome::Empty,
       {}},
      {"disjoint intersection",
       rect(0, 0, 10, 10),
       rect(20, 0, 40, 20),
       BooleanOp::Intersection,
       BooleanOutcome::Empty,
       {}},
      {"degenerate", {{1, 1}, {1, 1}}, big, BooleanOp::Intersection, BooleanOutcome::Empty, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BooleanResult r = shape_boolean(c.subject, c.clip, c.op);
    EXPECT_EQ(r.outcome, c.outcome);
    ASSERT_EQ(r.rings.size(), c.areas.size());
    for (size_t i = 0; i < r.rings.size(); ++i) {
      EXPECT_EQ(ring_area(r.rings[i]), c.areas[i]);
      EXPECT_EQ(r.rings[i].front(), r.rings[i].back()) << "rings are closed";
    }
  }
}

TEST(ShapeBoolean, HugeAndInfiniteCoordinatesNeverEscape) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {1e300, inf, -inf, std::nan("")}) {
    SCOPED_TRACE(v);
    const BooleanResult r = shape_boolean(rect(0, 0, v, v), rect(0, 0, 10, 10), BooleanOp::Union);
    EXPECT_NE(r.outcome, BooleanOutcome::Hole);
    for (const auto& ring : r.rings) EXPECT_GE(ring.size(), 4u);
  }
}

TEST(ShapeBoolean, RingAreaHasNoClosingTerm) {
  EXPECT_EQ(ring_area({{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}}), 12.0f);
  EXPECT_EQ(ring_area({{1, 1}, {5, 1}, {5, 4}, {1, 4}}), 13.5f) << "an open list is not closed";
  EXPECT_EQ(ring_area({{5, 5}}), 0.0f);
}

}  // namespace
}  // namespace morv
