#include "editing/shape_boolean.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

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

using Rings = std::vector<std::vector<Vec2>>;

std::vector<Vec2> square(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Shapes that one even-odd path may hold, each grown by `n`.
Rings strewn_squares(int n) {  // each overlapping hundreds of others
  Rings rings;
  for (int i = 0; i < n; ++i) rings.push_back(square(i * 7919 % 900, i * 104729 % 900, 100));
  return rings;
}
Rings copied_squares(int n) {  // copies of nine squares: their sides lie on each other
  Rings rings;
  for (int i = 0; i < n; ++i) rings.push_back(square(i % 3 * 37, i % 9 / 3 * 37, 100));
  return rings;
}
Rings pixels(int n) {  // squares side by side, sharing their sides
  Rings rings;
  for (int i = 0; i < n; ++i) rings.push_back(square((i % 150) * 10.0f, (i / 150) * 10.0f, 10));
  return rings;
}
Rings nested_squares(int n) {  // a target: no crossing, all of them at every height
  Rings rings;
  for (int i = 1; i <= n; ++i) rings.push_back(square(-i, -i, 2.0f * i));
  return rings;
}
Rings star(int n) {  // one ring of n long spikes, each crossing most others
  int step = n / 3;
  while (std::gcd(step, n) != 1) ++step;
  std::vector<Vec2> ring;
  for (int i = 0; i <= n; ++i) {
    const double a = 6.283185307179586 * static_cast<double>(int64_t{i} * step % n) / n;
    ring.push_back({static_cast<float>(500 + 400 * std::cos(a)),
                    static_cast<float>(500 + 400 * std::sin(a))});
  }
  return {ring};
}
Rings combs(int n) {  // two combs of n teeth, side by side at one height
  Rings rings;
  for (int c = 0; c < 2; ++c) {
    std::vector<Vec2> comb;
    for (int i = 0; i < n; ++i) comb.push_back({i + c * 0.5f, i % 2 ? 100.0f : 0.0f});
    comb.push_back({n + c * 0.5f, c ? -50.0f : 150.0f});
    comb.push_back({c * 0.5f, c ? -50.0f : 150.0f});
    comb.push_back(comb.front());
    rings.push_back(comb);
  }
  return rings;
}
Rings glyph_rows(int n) {  // a page of letters o: an outer and an inner ring each
  Rings rings;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i % 100) * 12, y = static_cast<float>(i / 100) * 16;
    std::vector<Vec2> outer, inner;
    for (int k = 0; k <= 24; ++k) {
      const float a = static_cast<float>(k % 24) * 6.2831855f / 24;
      outer.push_back({x + 5 + 5 * std::cos(a), y + 7 + 7 * std::sin(a)});
      inner.push_back({x + 5 + 3 * std::cos(a), y + 7 + 5 * std::sin(a)});
    }
    rings.push_back(outer);
    rings.push_back(inner);
  }
  return rings;
}
Rings map_of_squares(int n) {  // many small pieces apart
  Rings rings;
  for (int i = 0; i < n; ++i) rings.push_back(square((i % 150) * 12.0f, (i / 150) * 12.0f, 10));
  return rings;
}

// Each family at a size the library joins within a fraction of a second,
// and at one where it would take from seconds to many minutes: the first is
// joined, the second refused before the library is called.
TEST(EvenOddAsNonZero, JoinsThatWouldRunPastASecondAreRefused) {
  struct Case {
    const char* name;
    std::function<Rings(int)> make;
    int joined, refused;
  };
  const Case cases[] = {
      {"strewn squares", strewn_squares, 300, 20'000},
      {"copied squares", copied_squares, 100, 1'000},
      {"pixels", pixels, 5'000, 40'000},
      {"nested squares", nested_squares, 1'000, 20'000},
      {"star", star, 300, 3'000},
      {"combs", combs, 2'000, 100'000},
      {"glyph rows", glyph_rows, 5'000, 100'000},
      {"map of squares", map_of_squares, 20'000, 250'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EvenOddJoin joined = even_odd_as_non_zero(c.make(c.joined));
    EXPECT_EQ(joined.outcome, EvenOddJoin::Outcome::Joined);
    EXPECT_FALSE(joined.points.empty());
    EXPECT_EQ(even_odd_as_non_zero(c.make(c.refused)).outcome, EvenOddJoin::Outcome::TooComplex);
  }
  // The shape commands' own call, on the interface thread: a filled shape
  // may be such a star, from an import or an opened project.
  auto polygon = [](const std::vector<Vec2>& ring) {
    std::vector<DVec2> out;
    for (Vec2 p : ring) out.push_back({p.x, p.y});
    return out;
  };
  EXPECT_NE(shape_boolean(polygon(star(300)[0]), rect(0, 0, 10, 10), BooleanOp::Union).outcome,
            BooleanOutcome::TooComplex);
  EXPECT_EQ(shape_boolean(polygon(star(3'000)[0]), rect(0, 0, 10, 10), BooleanOp::Union).outcome,
            BooleanOutcome::TooComplex);
}

}  // namespace
}  // namespace morv
