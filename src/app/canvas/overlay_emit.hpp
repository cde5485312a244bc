// Appending overlay shapes of one step with one clip: the shared helper of
// the overlay steps (app/canvas/canvas_overlays.cpp, app/canvas/rulers_guides.cpp).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas_overlays.hpp"

namespace morv {

// The larger of the two minimum corners and the smaller of the two maximum.
inline ScreenRect intersect_rects(const ScreenRect& a, const ScreenRect& b) {
  return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}

class OverlayEmit {
 public:
  OverlayEmit(OverlayList& out, OverlayStep step, ScreenRect clip)
      : out_(out), step_(step), clip_(clip) {}

  void segment(Vec2 a, Vec2 b, float width, Rgba color) {
    OverlayShape& s = add(OverlayShape::Kind::Segment);
    s.a = a;
    s.b = b;
    s.width = width;
    s.stroke = color;
  }
  // A width of 0 leaves the outline out.
  void circle(Vec2 centre, float radius, float width, Rgba stroke,
              std::optional<Rgba> fill = std::nullopt) {
    OverlayShape& s = add(OverlayShape::Kind::Circle);
    s.a = centre;
    s.radius = radius;
    s.width = width;
    s.stroke = stroke;
    s.fill = fill;
  }
  void rect(Vec2 min, Vec2 max, float rounding, float width, Rgba stroke,
            std::optional<Rgba> fill = std::nullopt) {
    OverlayShape& s = add(OverlayShape::Kind::Rect);
    s.a = min;
    s.b = max;
    s.radius = rounding;
    s.width = width;
    s.stroke = stroke;
    s.fill = fill;
  }
  // A square of side 2·half centred on `centre`.
  void square(Vec2 centre, float half, float rounding, float width, Rgba stroke,
              std::optional<Rgba> fill = std::nullopt) {
    rect(centre - Vec2{half, half}, centre + Vec2{half, half}, rounding, width, stroke, fill);
  }
  void polyline(std::vector<Vec2> points, bool closed, float width, Rgba stroke,
                std::optional<Rgba> fill = std::nullopt) {
    OverlayShape& s = add(OverlayShape::Kind::Polyline);
    s.points = std::move(points);
    s.closed = closed;
    s.width = width;
    s.stroke = stroke;
    s.fill = fill;
  }
  void text(Vec2 anchor, TextCorner corner, float size, Rgba color, std::string text) {
    OverlayShape& s = add(OverlayShape::Kind::Text);
    s.a = anchor;
    s.corner = corner;
    s.font_size = size;
    s.stroke = color;
    s.text = std::move(text);
  }

 private:
  OverlayShape& add(OverlayShape::Kind kind) {
    OverlayShape& s = out_.emplace_back();
    s.kind = kind;
    s.step = step_;
    s.clip = clip_;
    return s;
  }
  OverlayList& out_;
  OverlayStep step_;
  ScreenRect clip_;
};

}  // namespace morv
