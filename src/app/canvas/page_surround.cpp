#include "app/canvas/page_surround.hpp"

#include <cmath>

#include "app/app.hpp"
#include "app/canvas/canvas_input.hpp"
#include "imgui.h"

namespace morv {
namespace {

// Twice the signed area of the triangle (a, b, p): which side of a→b p is on.
float side(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Twice a triangle's area, in square points, below which it covers no pixel
// worth painting: a quarter turn's rounding leaves slivers far thinner.
constexpr float kNoArea = 1.0f;

ImU32 packed(const Rgba& c) { return IM_COL32(c[0], c[1], c[2], c[3]); }

void fill(ImDrawList* list, std::span<const Vec2> polygon, ImU32 colour) {
  if (polygon.size() < 3) return;
  std::vector<ImVec2> points;
  points.reserve(polygon.size());
  for (const Vec2& p : polygon) points.emplace_back(p.x, p.y);
  list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), colour);
}

}  // namespace

std::vector<std::array<Vec2, 3>> page_box_outside_page(const std::array<Vec2, 4>& page) {
  const Vec2 centre{(page[0].x + page[2].x) * 0.5f, (page[0].y + page[2].y) * 0.5f};
  std::vector<std::array<Vec2, 3>> out;
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 a = page[i];
    const Vec2 b = page[(i + 1) % 4];
    // The box's corner beside a leaning edge is one of these two; the one on
    // the other side of the edge from the page.
    for (const Vec2 corner : {Vec2{a.x, b.y}, Vec2{b.x, a.y}}) {
      const float area = side(a, b, corner);
      if (std::fabs(area) > kNoArea && (area > 0.0f) != (side(a, b, centre) > 0.0f)) {
        out.push_back({a, b, corner});
        break;
      }
    }
  }
  return out;
}

std::vector<Vec2> clip_convex(std::span<const Vec2> polygon, std::span<const Vec2> window) {
  std::vector<Vec2> out(polygon.begin(), polygon.end());
  if (window.size() < 3) return {};
  // The inside of each window edge is the side its third point is on.
  const float winding = side(window[0], window[1], window[2]) > 0.0f ? 1.0f : -1.0f;
  for (size_t e = 0; e < window.size() && !out.empty(); ++e) {
    const Vec2 a = window[e];
    const Vec2 b = window[(e + 1) % window.size()];
    std::vector<Vec2> in;
    for (size_t i = 0; i < out.size(); ++i) {
      const Vec2 p = out[i];
      const Vec2 q = out[(i + 1) % out.size()];
      const float sp = side(a, b, p) * winding;
      const float sq = side(a, b, q) * winding;
      if (sp >= 0.0f) in.push_back(p);
      if ((sp >= 0.0f) != (sq >= 0.0f)) {
        const float t = sp / (sp - sq);
        in.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
      }
    }
    out = std::move(in);
  }
  if (out.size() < 3) out.clear();
  return out;
}

void cover_pasteboard_beside_page(const App& app, const std::array<Vec2, 4>& page) {
  const std::vector<std::array<Vec2, 3>> beside = page_box_outside_page(page);
  if (beside.empty()) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(ImVec2(app.canvas_rect.min.x, app.canvas_rect.min.y),
                     ImVec2(app.canvas_rect.max.x, app.canvas_rect.max.y), true);
  std::array<Vec2, 4> shadow = page;
  for (Vec2& p : shadow) p = {p.x + kPageShadowOffset, p.y + kPageShadowOffset};
  // The triangles never overlap, so the shadow darkens each point once.
  for (const std::array<Vec2, 3>& triangle : beside) {
    fill(list, triangle, packed(kCanvasBackdrop));
    fill(list, clip_convex(shadow, triangle), packed(kPageShadow));
  }
  list->PopClipRect();
}

}  // namespace morv
