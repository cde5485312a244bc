/*
 * Turns a shape tool's drag or a library stamp into one list of points and wraps that list in a
 * Stroke. Drag shapes are computed straight in document pixels from the two ends of the drag.
 * Stamps start as a unit outline in −1…1, which is then scaled and moved to its centre. Both
 * routes end in the same wrapping step, where open shapes have already lost any request to be
 * filled. The functions share no state, so they need no order of calls.
 */
#include "editing/shapes.hpp"

#include <algorithm>
#include <cmath>

#include "base/i18n.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

// Rotates v by the angle whose cosine and sine are given; with y down, a positive sine turns
// clockwise on screen.
Vec2 turn(Vec2 v, float cos_t, float sin_t) {
  return {v.x * cos_t - v.y * sin_t, v.x * sin_t + v.y * cos_t};
}

// Centre and radii come from the drag's box through absolute values, so an ellipse, polygon or
// star is the same whichever way the drag went.
std::vector<Vec2> outline(ShapeKind kind, Vec2 s, Vec2 e, float width, uint64_t sides) {
  const Vec2 c{(s.x + e.x) / 2.0f, (s.y + e.y) / 2.0f};
  const float rx = std::fabs(e.x - s.x) / 2.0f, ry = std::fabs(e.y - s.y) / 2.0f;
  // Clamped while still 64-bit, so a huge count becomes 16 instead of wrapping in the narrowing to
  // int.
  const int n = static_cast<int>(std::clamp<uint64_t>(sides, 3, 16));
  auto on_ellipse = [&](float a, float k) {
    return Vec2{c.x + k * (rx * std::cos(a)), c.y + k * (ry * std::sin(a))};
  };
  std::vector<Vec2> pts;
  switch (kind) {
    case ShapeKind::Line:
      return {s, e};
    // A 100 px arrow of width 4 gets wings of 0.28 × 100 = 28 px. At width 20 the 2.5 × 20 = 50
    // wins, past the clamp's 40.
    case ShapeKind::Arrow: {
      const Vec2 d = e - s;
      // The floor avoids dividing by zero: a drag of no length gives a zero direction, and all
      // five points fall on the same spot.
      const float len = std::max(std::sqrt(d.x * d.x + d.y * d.y), 0.001f);
      const Vec2 back{-(d.x / len), -(d.y / len)};
      // The clamp keeps heads readable on short and long arrows; a thick
      // shaft still needs a head wider than itself.
      const float head = std::max(std::clamp(0.28f * len, 8.0f, 40.0f), 2.5f * width);
      // Cosine and sine of about 0.45 radians, so each wing opens roughly 26° from the shaft.
      const float cos_t = 0.90044713f, sin_t = 0.43496552f;
      const Vec2 w1 = e + turn(back, cos_t, sin_t) * head;
      const Vec2 w2 = e + turn(back, cos_t, -sin_t) * head;
      // Passing through the tip again between the wings keeps shaft and head in a single unbroken
      // stroke.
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
      // The quarter turn taken off puts the first vertex at the top, and i == n comes back to it.
      // With n = 4 the points are top, right, bottom, left, top.
      for (int i = 0; i <= n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * kTwoPiF - kPiF / 2.0f;
        pts.push_back(on_ellipse(a, 1.0f));
      }
      return pts;
    case ShapeKind::Star:
      // Even steps are tips, odd ones notches at 0.42 of the radii. As 2n is even, the closing
      // point is a tip like the first: 5 sides give 11 points.
      for (int i = 0; i <= 2 * n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(2 * n) * kTwoPiF - kPiF / 2.0f;
        pts.push_back(on_ellipse(a, i % 2 == 0 ? 1.0f : 0.42f));
      }
      return pts;
  }
  return pts;
}

Stroke outline_stroke(const std::vector<Vec2>& pts, Rgba color, float width, bool fill) {
  Stroke stroke;
  stroke.points.reserve(pts.size());
  for (Vec2 p : pts) stroke.points.push_back({p, width});
  stroke.color = color;
  stroke.base_width = width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = fill;
  stroke.smooth = false;
  return stroke;
}

// With y down, angles grow clockwise on screen: 0 is right and a quarter turn is the bottom.
Vec2 polar(float r, float a) { return {r * std::cos(a), r * std::sin(a)}; }

// The leading minus turns the curve to y down, and dividing by 17 fits it to the square: t = 0
// gives the notch at y = −5/17, and half a turn the lower tip at y = 1.
std::vector<Vec2> heart() {
  std::vector<Vec2> pts;
  for (int i = 0; i < 48; ++i) {
    const float t = static_cast<float>(i) / 48.0f * kTwoPiF;
    const float s = std::sin(t);
    pts.push_back({16.0f * s * s * s / 17.0f, -(13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) -
                                                2.0f * std::cos(3.0f * t) - std::cos(4.0f * t)) /
                                                  17.0f});
  }
  pts.push_back(pts.front());
  return pts;
}

std::vector<Vec2> speech_bubble() {
  struct Corner {
    Vec2 centre;
    float a0, a1;
  };
  const float half_pi = kPiF / 2.0f;
  // Corner arcs in clockwise order from the top left, with straight sides arising between the end
  // of one and the start of the next. Centre and radius add up to the body's edge: 0.78 + 0.22 =
  // 1, and 0.33 + 0.22 = 0.55 at the bottom.
  const Corner corners[] = {{{-0.78f, -0.78f}, kPiF, 3.0f * half_pi},
                            {{0.78f, -0.78f}, 3.0f * half_pi, kTwoPiF},
                            {{0.78f, 0.33f}, 0.0f, half_pi},
                            {{-0.78f, 0.33f}, half_pi, kPiF}};
  std::vector<Vec2> pts;
  for (const Corner& k : corners) {
    for (int j = 0; j <= 6; ++j) {
      const float a = k.a0 + static_cast<float>(j) / 6.0f * (k.a1 - k.a0);
      pts.push_back(k.centre + polar(0.22f, a));
    }
  }
  pts.insert(pts.end(), {{-0.35f, 0.55f}, {-0.55f, 1.0f}, {-0.05f, 0.55f}});
  pts.push_back(pts.front());
  return pts;
}

// Alternating outer and inner radius around the circle from the top.
std::vector<Vec2> rosette(int count, float inner) {
  std::vector<Vec2> pts;
  // Tips and notches are counted together, so 32 gives 16 tips. The count must be even, or two
  // outer points would meet where the ring closes.
  for (int i = 0; i < count; ++i) {
    const float a = static_cast<float>(i) / static_cast<float>(count) * kTwoPiF - kPiF / 2.0f;
    pts.push_back(polar(i % 2 == 0 ? 1.0f : inner, a));
  }
  pts.push_back({0.0f, -1.0f});
  return pts;
}

std::vector<Vec2> pin() {
  std::vector<Vec2> pts;
  // Half an ellipse from the left over the top to the right; its highest point is −0.15 − 0.85 =
  // −1, and the tip below completes the pin.
  for (int k = 0; k <= 20; ++k) {
    const float th = kPiF - static_cast<float>(k) * kPiF / 20.0f;
    pts.push_back({std::cos(th), -0.15f - 0.85f * std::sin(th)});
  }
  pts.push_back({0.0f, 1.0f});
  pts.push_back(pts.front());
  return pts;
}

std::vector<Vec2> gear() {
  // m counts eighths of a turn: each tooth fills the first half of its eighth and the gap at
  // radius 0.72 the second.
  auto p = [](float r, float m) { return polar(r, m * kPiF / 4.0f); };
  std::vector<Vec2> pts;
  for (int j = 0; j < 8; ++j) {
    const float m = static_cast<float>(j);
    // The root point between two teeth comes twice: as the end of one tooth
    // and the start of the next.
    pts.insert(pts.end(), {p(0.72f, m), p(1.0f, m), p(1.0f, m + 0.5f), p(0.72f, m + 0.5f),
                           p(0.72f, m + 1.0f)});
  }
  pts.push_back(pts.front());
  return pts;
}

std::vector<Vec2> cloud() {
  struct Bump {
    float cx, cy, r;
  };
  // The outer bumps reach the edges exactly: −0.55 − 0.45 = −1 and 0.75 + 0.25 = 1. Neighbours
  // overlap, so the line joining two arcs runs back leftwards, from x = −0.1 to −0.65 after the
  // first.
  const Bump bumps[] = {
      {-0.55f, 0.15f, 0.45f}, {-0.05f, -0.15f, 0.6f}, {0.45f, 0.05f, 0.5f}, {0.75f, 0.3f, 0.25f}};
  std::vector<Vec2> pts;
  for (const Bump& b : bumps) {
    for (int k = 0; k <= 10; ++k) {
      const float a = kPiF * (1.0f - static_cast<float>(k) / 10.0f);
      pts.push_back({b.cx + b.r * std::cos(a), b.cy - b.r * std::sin(a)});
    }
  }
  pts.push_back({-1.0f, 0.5f});
  pts.push_back(pts.front());
  // The outer bumps touch the square's edge; rounding must not push them past it.
  for (Vec2& q : pts) q = {std::clamp(q.x, -1.0f, 1.0f), std::clamp(q.y, -1.0f, 1.0f)};
  return pts;
}

}  // namespace

Stroke build_shape_stroke(ShapeKind kind, Vec2 start, Vec2 end, Rgba color, float width, bool fill,
                          uint64_t sides) {
  // A fill asked for on a line or an arrow is dropped here without notice.
  const bool closed = kind != ShapeKind::Line && kind != ShapeKind::Arrow;
  return outline_stroke(outline(kind, start, end, width, sides), color, width, fill && closed);
}

Stroke build_stamp_stroke(StampShape shape, Vec2 centre, float size, Rgba color, float width,
                          bool fill) {
  std::vector<Vec2> pts = stamp_shape_outline(shape);
  // Unit outlines span 2, hence the half: with size 100 about (200, 200), the heart's tip (0, 1)
  // lands on (200, 250). The line width is not scaled with the size.
  const float half = size / 2.0f;
  for (Vec2& p : pts) p = centre + p * half;
  return outline_stroke(pts, color, width, fill && shape != StampShape::Checkmark);
}

std::vector<Vec2> stamp_shape_outline(StampShape shape) {
  switch (shape) {
    case StampShape::Heart:
      return heart();
    case StampShape::SpeechBubble:
      return speech_bubble();
    case StampShape::Badge:
      return rosette(32, 0.88f);
    case StampShape::Cross:
      return {{-0.36f, -1.0f}, {0.36f, -1.0f},   {0.36f, -0.36f}, {1.0f, -0.36f},  {1.0f, 0.36f},
              {0.36f, 0.36f},  {0.36f, 1.0f},    {-0.36f, 1.0f},  {-0.36f, 0.36f}, {-1.0f, 0.36f},
              {-1.0f, -0.36f}, {-0.36f, -0.36f}, {-0.36f, -1.0f}};
    case StampShape::Checkmark:
      // The one outline that does not return to its first point.
      return {{-0.9f, -0.1f}, {-0.3f, 0.6f}, {0.9f, -0.8f}};
    case StampShape::Banner:
      return {{-1.0f, -0.35f}, {-0.75f, 0.0f}, {-1.0f, 0.35f}, {1.0f, 0.35f},
              {0.75f, 0.0f},   {1.0f, -0.35f}, {-1.0f, -0.35f}};
    case StampShape::ArrowRight:
      return {{-1.0f, -0.25f}, {0.2f, -0.25f}, {0.2f, -0.6f},  {1.0f, 0.0f},
              {0.2f, 0.6f},    {0.2f, 0.25f},  {-1.0f, 0.25f}, {-1.0f, -0.25f}};
    case StampShape::ArrowUp:
      return {{-0.25f, 1.0f}, {-0.25f, -0.2f}, {-0.6f, -0.2f}, {0.0f, -1.0f},
              {0.6f, -0.2f},  {0.25f, -0.2f},  {0.25f, 1.0f},  {-0.25f, 1.0f}};
    case StampShape::Bolt:
      return {{0.15f, -1.0f},  {-0.55f, 0.15f}, {-0.05f, 0.15f}, {-0.15f, 1.0f},
              {0.55f, -0.05f}, {0.05f, -0.05f}, {0.15f, -1.0f}};
    case StampShape::Pin:
      return pin();
    case StampShape::Home:
      return {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f},
              {1.0f, 1.0f},  {-1.0f, 1.0f}, {-1.0f, 0.0f}};
    case StampShape::Gear:
      return gear();
    case StampShape::Sun:
      return rosette(24, 0.55f);
    case StampShape::Cloud:
      return cloud();
  }
  // Reached only by a value outside the enumerators, which yields an empty outline and so a stroke
  // without points.
  return {};
}

std::string_view stamp_shape_name(StampShape shape) {
  switch (shape) {
    case StampShape::Heart:
      return tr("Cœur", "Heart");
    case StampShape::SpeechBubble:
      return tr("Bulle", "Speech bubble");
    case StampShape::Badge:
      return tr("Badge", "Badge");
    case StampShape::Cross:
      return tr("Croix", "Cross");
    case StampShape::Checkmark:
      return tr("Coche", "Checkmark");
    case StampShape::Banner:
      return tr("Bannière", "Banner");
    case StampShape::ArrowRight:
      return tr("Flèche →", "Arrow →");
    case StampShape::ArrowUp:
      return tr("Flèche ↑", "Arrow ↑");
    case StampShape::Bolt:
      return tr("Éclair", "Bolt");
    case StampShape::Pin:
      return tr("Repère", "Pin");
    case StampShape::Home:
      return tr("Maison", "Home");
    case StampShape::Gear:
      return tr("Engrenage", "Gear");
    case StampShape::Sun:
      return tr("Soleil", "Sun");
    case StampShape::Cloud:
      return tr("Nuage", "Cloud");
  }
  return {};
}

}  // namespace morv
