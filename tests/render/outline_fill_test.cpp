/*
 * Checks that triangulating an outline fills exactly the area the non-zero winding rule gives it,
 * without gaps or overlaps. Each outline from cases() is triangulated, and expect_covers_non_zero
 * then samples a grid, comparing how many triangles hold a point with the answer of
 * inside_non_zero. Points close to the outline are excused from the gap and spill checks through
 * distance_to_outline. The slab filler, the hole bridging with ear clipping, and the test for an
 * exact centroid fan are also exercised by themselves.
 */
#include "render/outline_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/ring_geometry.hpp"

namespace morv {
namespace {

// The outline's own non-zero rule, as a renderer would fill it.
bool inside_non_zero(const std::vector<Vec2>& p, double x, double y) {
  // Counts signed crossings of the horizontal line through y: +1 for a rising edge with the point
  // on its left, -1 for a falling edge with the point on its right. One end of each edge is
  // inclusive and the other exclusive, so a vertex exactly at y is not counted twice. The modulo
  // closes an open outline, and a repeated closing point adds a zero-length edge that counts
  // nothing.
  int w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % p.size()];
    const double c = (double(b.x) - a.x) * (y - a.y) - (x - a.x) * (double(b.y) - a.y);
    if (a.y <= y) {
      w += b.y > y && c > 0;
    } else {
      w -= b.y <= y && c < 0;
    }
  }
  return w != 0;
}

double distance_to_outline(const std::vector<Vec2>& p, double x, double y) {
  double best = INFINITY;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % p.size()];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
    // The projection is clamped to the segment, so beyond its ends the distance is to the nearer
    // end point. A zero-length edge uses t = 0, which avoids dividing by zero.
    const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
  }
  return best;
}

// Samples a grid over the outline's box: away from the outline every point
// must be covered exactly once inside the shape and never outside it, and
// no point may lie inside two triangles anywhere.
void expect_covers_non_zero(const std::vector<Triangle2>& tris, const std::vector<Vec2>& outline) {
  struct Edge {
    double ax, ay, ux, uy;  // start and unit direction
  };
  struct Tri {
    double x0, y0, x1, y1;
    Edge e[3];
  };
  std::vector<Tri> prepared;
  for (const Triangle2& t : tris) {
    Tri p{INFINITY, INFINITY, -INFINITY, -INFINITY, {}};
    for (int k = 0; k < 3; ++k) {
      const Vec2 a = t[k], b = t[(k + 1) % 3];
      const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
      // Unit directions make the later cross product a true distance from the edge, so kEps means
      // the same for long and short edges. A zero-length edge yields NaN, whose comparisons are
      // all false, so such a triangle covers no sample.
      p.e[k] = {a.x, a.y, (double(b.x) - a.x) / len, (double(b.y) - a.y) / len};
      p.x0 = std::min<double>(p.x0, a.x), p.y0 = std::min<double>(p.y0, a.y);
      p.x1 = std::max<double>(p.x1, a.x), p.y1 = std::max<double>(p.y1, a.y);
    }
    prepared.push_back(p);
  }
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (Vec2 v : outline) {
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  }
  constexpr int kSteps = 83;
  constexpr double kEps = 1e-6;
  int failures = 0;
  for (int i = 0; i < kSteps && failures < 5; ++i) {
    for (int j = 0; j < kSteps && failures < 5; ++j) {
      // The box is widened by 1 on each side so that points outside the shape are sampled too. For
      // the U, x runs from about -0.86 to 30.76. The uneven fractions 0.37 and 0.61 help keep
      // samples off edges at whole coordinates.
      const double x = x0 - 1 + (x1 - x0 + 2) * (i + 0.37) / kSteps;
      const double y = y0 - 1 + (y1 - y0 + 2) * (j + 0.61) / kSteps;
      int strict = 0, loose = 0;
      for (const Tri& t : prepared) {
        if (x < t.x0 - kEps || x > t.x1 + kEps || y < t.y0 - kEps || y > t.y1 + kEps) continue;
        // Strict means more than kEps inside all three edges, loose means no more than kEps
        // outside any. Both signs are counted because the triangles may wind either way.
        int pos = 0, neg = 0, lpos = 0, lneg = 0;
        for (const Edge& e : t.e) {
          const double c = e.ux * (y - e.ay) - e.uy * (x - e.ax);
          pos += c > kEps, neg += c<-kEps, lpos += c> - kEps, lneg += c < kEps;
        }
        strict += pos == 3 || neg == 3;
        loose += lpos == 3 || lneg == 3;
      }
      const bool in = inside_non_zero(outline, x, y);
      const bool far = distance_to_outline(outline, x, y) > 1e-3;
      // Overlap is judged by the strict count, so neighbours sharing an edge do not fail. A gap
      // needs even the loose count to be 0, so a sample on a shared edge is not taken for a hole.
      if (strict > 1 || (far && in && loose == 0) || (far && !in && strict > 0)) {
        ADD_FAILURE() << "at (" << x << ", " << y << "): inside " << in << ", covered " << strict;
        ++failures;
      }
    }
  }
}

struct Case {
  const char* name;
  std::vector<Vec2> outline;
};

std::vector<Case> cases() {
  std::vector<Vec2> star;
  // Stepping by two corners visits 0, 2, 4, 1, 3 and 0 again, which closes the star and winds
  // twice round its centre.
  for (int i = 0; i <= 5; ++i) {
    const double a = (i * 2 % 5) * 2 * std::numbers::pi / 5 - std::numbers::pi / 2;
    star.push_back({static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))});
  }
  std::vector<Vec2> scribble;
  // 149 steps of 0.13 radians make about three turns. The growing width and the slightly faster
  // sine keep the turns from coinciding, so they cross.
  for (int i = 0; i < 150; ++i) {
    const float a = static_cast<float>(i) * 0.13f;
    scribble.push_back(
        {std::cos(a) * (30 + static_cast<float>(i) * 0.05f), std::sin(a * 1.03f) * 25});
  }
  // Holes are reached by a cut from (0, 0) that is walked in both directions and so cancels out.
  // Their reversed winding brings the count inside to 1 - 1 = 0. The lobes of the figure eight
  // wind in opposite directions, yet both are non-zero and must be filled.
  return {
      {"U", {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}}},
      {"comb with collinear and repeated points",
       {{0, 0},
        {10, 0},
        {20, 0},
        {20, 0},
        {30, 0},
        {30, 20},
        {25, 20},
        {25, 5},
        {20, 5},
        {20, 20},
        {15, 20},
        {15, 5},
        {10, 5},
        {10, 20},
        {0, 20}}},
      {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}},
      {"square with a hole wound the other way",
       {{0, 0},
        {30, 0},
        {30, 30},
        {0, 30},
        {0, 0},
        {10, 10},
        {10, 20},
        {20, 20},
        {20, 10},
        {10, 10},
        {0, 0}}},
      {"two holes",
       {{0, 0},
        {40, 0},
        {40, 20},
        {0, 20},
        {0, 0},
        {5, 5},
        {5, 15},
        {15, 15},
        {15, 5},
        {5, 5},
        {0, 0},
        {25, 5},
        {25, 15},
        {35, 15},
        {35, 5},
        {25, 5},
        {0, 0}}},
      {"pentagram going twice round its centre", star},
      {"outline left open", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // Clipper nests the result's rings wrongly where they touch.
      {"crossing grid outline",
       {{15, 5},
        {14, 20},
        {10, 5},
        {17, 11},
        {8, 3},
        {16, 7},
        {7, 4},
        {5, 20},
        {9, 6},
        {5, 17},
        {10, 13},
        {1, 16},
        {15, 5}}},
      {"scribble of many loops", scribble},
  };
}

TEST(TriangulateOutline, CoversTheNonZeroShapeOnce) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    expect_covers_non_zero(triangulate_outline(c.outline), c.outline);
  }
}

TEST(TriangulateOutline, SlabsAloneCoverAnyOutline) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ring::Ring r;
    // The ring is cleaned before it goes to fill_slabs, which here has to cope with crossings and
    // holes without help from triangulate_outline.
    for (Vec2 v : c.outline) r.push_back({v.x, v.y});
    std::vector<Triangle2> tris;
    ring::fill_slabs({ring::clean_ring(r)}, tris);
    expect_covers_non_zero(tris, c.outline);
  }
}

TEST(RingGeometry, BridgedHolesEarClipExactly) {
  // The first hole winds like the outer ring and the second against it, so bridging must accept
  // both.
  const ring::Ring outer{{0, 0}, {40, 0}, {40, 20}, {0, 20}};
  const std::vector<ring::Ring> holes{{{5, 5}, {15, 5}, {15, 15}, {5, 15}},
                                      {{25, 5}, {25, 15}, {35, 15}, {35, 5}}};
  const auto joined = ring::bridge_holes(outer, holes);
  ASSERT_TRUE(joined);
  // Each hole adds its 4 corners and 2 repeated points for the bridge, giving 16. ear_clip returns
  // twice the area: 800 - 2 × 100 = 600, doubled to 1200.
  EXPECT_EQ(joined->size(), 4u + 2 * (4 + 2));
  std::vector<Triangle2> tris;
  EXPECT_DOUBLE_EQ(ring::ear_clip(*joined, tris), 2 * 600.0);
  // The same shape as one outline: outer ring, then each hole wound the other way.
  expect_covers_non_zero(tris, {{0, 0},
                                {40, 0},
                                {40, 20},
                                {0, 20},
                                {0, 0},
                                {5, 5},
                                {5, 15},
                                {15, 15},
                                {15, 5},
                                {5, 5},
                                {0, 0},
                                {25, 5},
                                {25, 15},
                                {35, 15},
                                {35, 5},
                                {25, 5},
                                {0, 0}});
}

TEST(TriangulateOutline, DegenerateOutlinesGiveNothing) {
  const float nan = std::nanf("");
  for (const auto& pts : std::vector<std::vector<Vec2>>{{{0, 0}, {5, 5}, {10, 10}, {0, 0}},
                                                        {{3, 3}, {3, 3}, {3, 3}},
                                                        {{0, 0}, {nan, 1}, {10, 0}, {0, 0}},
                                                        {{0, 0}, {1e30f, 0}, {-1e30f, 0}}}) {
    EXPECT_TRUE(triangulate_outline(pts).empty());
  }
}

TEST(CentroidFan, ExactOnlyWhenGoingOnceRoundTheCentroid) {
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(centroid_fan_is_exact(square, {4, 4}));
  EXPECT_FALSE(centroid_fan_is_exact(square, {12, 4})) << "outside";
  EXPECT_FALSE(centroid_fan_is_exact({square.begin(), square.end() - 1}, {4, 4})) << "not closed";
  EXPECT_FALSE(centroid_fan_is_exact(square, {0, 0})) << "at a vertex";
  // Eight quarter turns go round the centre twice, so a fan would cover the area double.
  const std::vector<Vec2> twice{{1, 0}, {0, 1},  {-1, 0}, {0, -1}, {1, 0},
                                {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  EXPECT_FALSE(centroid_fan_is_exact(twice, {0, 0}));
}

}  // namespace
}  // namespace morv
