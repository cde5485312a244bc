/*
 * Turns a drag from start to end into one brush stroke. outline() computes the corner points for
 * the chosen kind, and build_shape_stroke() gives each of them the same width and sets the
 * stroke's fields. Closed shapes repeat their first point at the end, up to rounding, so the path
 * meets itself.
 */
#include "tools/shapes.hpp"

#include <algorithm>
#include <cmath>

#include "num.hpp"

namespace morv {
namespace {

Vec2 turn(Vec2 v, float cos_t, float sin_t) {
  return {v.x * cos_t - v.y * sin_t, v.x * sin_t + v.y * cos_t};
}

std::vector<Vec2> outline(ShapeKind kind, Vec2 s, Vec2 e, float width, uint64_t sides) {
  const Vec2 c{(s.x + e.x) / 2.0f, (s.y + e.y) / 2.0f};
  const float rx = std::fabs(e.x - s.x) / 2.0f, ry = std::fabs(e.y - s.y) / 2.0f;
  // Side counts outside 3 to 16 are pulled to the nearer limit.
  const int n = static_cast<int>(std::clamp<uint64_t>(sides, 3, 16));
  auto on_ellipse = [&](float a, float k) {
    return Vec2{c.x + k * rx * std::cos(a), c.y + k * ry * std::sin(a)};
  };
  std::vector<Vec2> pts;
  switch (kind) {
    case ShapeKind::Line:
      return {s, e};
    case ShapeKind::Arrow: {
      const Vec2 d = e - s;
      // The floor avoids a division by zero when start and end coincide.
      const float len = std::max(std::sqrt(d.x * d.x + d.y * d.y), 0.001f);
      const Vec2 back = d * (-1.0f / len);
      // A length of 100 gives a head of 28, but a width of 20 raises it to 50 so that the head
      // stays wider than the shaft.
      const float head = std::max(std::clamp(0.28f * len, 8.0f, 40.0f), 2.5f * width);
      // Cosine and sine of one angle; they must change together or the barbs change length.
      const float cos_t = 0.90044713f, sin_t = 0.43496552f;
      const Vec2 w1 = e + turn(back, cos_t, sin_t) * head;
      const Vec2 w2 = e + turn(back, cos_t, -sin_t) * head;
      // Passes through the tip again between the barbs, so one stroke draws the whole arrow.
      return {s, e, w1, e, w2};
    }
    case ShapeKind::Rectangle:
      // Corners follow the drag direction, so the winding does too.
      return {s, {e.x, s.y}, e, {s.x, e.y}, s};
    case ShapeKind::Ellipse:
      for (int i = 0; i < 64; ++i) {
        pts.push_back(on_ellipse(static_cast<float>(i) / 64.0f * kTwoPiF, 1.0f));
      }
      pts.push_back(on_ellipse(kTwoPiF, 1.0f));
      return pts;
    case ShapeKind::Polygon:
      for (int i = 0; i <= n; ++i) {
        // The quarter turn back puts the first corner at the smallest y of the ellipse.
        const float a = static_cast<float>(i) / static_cast<float>(n) * kTwoPiF - kPiF / 2.0f;
        pts.push_back(on_ellipse(a, 1.0f));
      }
      return pts;
    case ShapeKind::Star:
      for (int i = 0; i <= 2 * n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(2 * n) * kTwoPiF - kPiF / 2.0f;
        // Even points are tips, odd ones notches. Five sides give 11 points, the last back on the
        // first tip.
        pts.push_back(on_ellipse(a, i % 2 == 0 ? 1.0f : 0.42f));
      }
      return pts;
  }
  return pts;
}

}  // namespace

Stroke build_shape_stroke(ShapeKind kind, Vec2 start, Vec2 end, Rgba color, float width, bool fill,
                          uint64_t sides) {
  Stroke stroke;
  for (Vec2 p : outline(kind, start, end, width, sides)) stroke.points.push_back({p, width});
  stroke.color = color;
  stroke.base_width = width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = fill && kind != ShapeKind::Line && kind != ShapeKind::Arrow;
  stroke.smooth = false;
  return stroke;
}

}  // namespace morv
