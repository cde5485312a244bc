// The page's box less the turned page, which the canvas paints over again
// after the document: every point of the box outside the page lies in
// exactly one of its triangles, and no point of the page in any.
#include "app/canvas/page_surround.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/view_transform.hpp"
#include "app/canvas/canvas_view.hpp"

namespace morv {
namespace {

float side(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// How far inside a convex polygon (either winding) the point lies: the least
// distance to its edges, negative outside.
template <size_t N>
float depth(const std::array<Vec2, N>& polygon, Vec2 p) {
  Vec2 centre{0, 0};
  for (const Vec2& v : polygon) centre = {centre.x + v.x / N, centre.y + v.y / N};
  float least = INFINITY;
  for (size_t i = 0; i < N; ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % N];
    const float inward = side(a, b, centre) > 0.0f ? 1.0f : -1.0f;
    least = std::min(least, inward * side(a, b, p) / std::hypot(b.x - a.x, b.y - a.y));
  }
  return least;
}

float area(std::span<const Vec2> polygon) {
  float twice = 0.0f;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

TEST(PageSurround, TheBoxOutsideATurnedPageIsCoveredOnce) {
  for (const float degrees : {0.0f, 90.0f, 15.0f, 30.0f, 135.0f, -20.0f, 200.0f}) {
    SCOPED_TRACE(degrees);
    const CanvasView view{0.5f, {300.0f, 200.0f}, degrees * 0.017453292f};
    const ViewTransform transform = view_transform_of(view, {{0, 0}, {1200, 900}});
    const std::array<Vec2, 4> page = document_corners(transform, {640, 400});
    const ScreenRect box = document_box(transform, {640, 400});
    const auto outside = page_box_outside_page(page);
    const bool upright = std::fmod(std::fabs(degrees), 90.0f) == 0.0f;
    EXPECT_EQ(outside.size(), upright ? 0u : 4u);
    for (float y = box.min.y + 1.0f; y < box.max.y; y += 7.0f) {
      for (float x = box.min.x + 1.0f; x < box.max.x; x += 7.0f) {
        const Vec2 p{x, y};
        int covering = 0;
        for (const auto& triangle : outside) covering += depth(triangle, p) > 0.0f ? 1 : 0;
        if (depth(page, p) > 0.5f) {
          EXPECT_EQ(covering, 0) << x << ", " << y << " on the page";
        } else if (!upright && depth(page, p) < -0.5f) {
          EXPECT_EQ(covering, 1) << x << ", " << y << " beside the page";
        }
      }
    }
  }
}

TEST(PageSurround, ClipConvexKeepsTheOverlap) {
  const std::array<Vec2, 4> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const std::array<Vec2, 3> triangle{{{5, -5}, {15, 5}, {5, 5}}};  // other winding
  const std::vector<Vec2> cut = clip_convex(square, triangle);
  // The part of the square under the triangle: the box (5, 0)–(10, 5).
  EXPECT_NEAR(area(cut), 25.0f, 1e-4f);
  const std::array<Vec2, 3> away{{{20, 20}, {30, 20}, {20, 30}}};
  EXPECT_TRUE(clip_convex(square, away).empty());
  EXPECT_NEAR(area(clip_convex(square, square)), 100.0f, 1e-4f);
}

}  // namespace
}  // namespace morv
