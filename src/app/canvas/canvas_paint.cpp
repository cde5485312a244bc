/*
 * Builds each line as a two-triangle mesh without a texture; the outline is four such lines
 * trimmed to meet without overlap.
 */
#include "app/canvas/canvas_paint.hpp"

#include <array>
#include <cmath>

namespace morv {

void paint_segment(Painter& painter, Vec2 a, Vec2 b, float width, Rgba premul_color) {
  const Vec2 d = b - a;
  const float len = std::hypot(d.x, d.y);
  // Written as a negation so that a NaN length also returns, before the divisions by `len`.
  if (!(len > 0.0f)) return;
  // The unit normal scaled to half the width: (0,0) to (10,0) at width 2 gives (0,1), so the quad
  // spans y -1 to 1.
  const Vec2 n = Vec2{-d.y / len, d.x / len} * (width * 0.5f);
  const std::array<PaintVertex, 4> v{
      PaintVertex{a + n, {}, premul_color}, PaintVertex{b + n, {}, premul_color},
      PaintVertex{b - n, {}, premul_color}, PaintVertex{a - n, {}, premul_color}};
  static constexpr std::array<uint32_t, 6> kQuad{0, 1, 2, 0, 2, 3};
  painter.add_mesh(v, kQuad, kNoTexture);
}

void paint_rect_outline(Painter& painter, const ScreenRect& r, float width, Rgba premul_color) {
  // The sides run past the corners by half the width, so the corners are
  // filled and nothing is painted twice.
  const float h = width * 0.5f;
  paint_segment(painter, {r.min.x - h, r.min.y}, {r.max.x + h, r.min.y}, width, premul_color);
  paint_segment(painter, {r.min.x - h, r.max.y}, {r.max.x + h, r.max.y}, width, premul_color);
  // With width 2 and y from 0 to 10, these sides run from 1 to 9.
  paint_segment(painter, {r.min.x, r.min.y + h}, {r.min.x, r.max.y - h}, width, premul_color);
  paint_segment(painter, {r.max.x, r.min.y + h}, {r.max.x, r.max.y - h}, width, premul_color);
}

}  // namespace morv
