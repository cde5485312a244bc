/*
 * Checks outlines built from a shape kind and a drag, or from a stamp, a centre and a size: point
 * counts, closure, fill, winding and placement. Shapes are drawn straight between the drag's two
 * corners, while a stamp has an outline in the square from -1 to 1 that its stroke shows scaled
 * and moved. Curved stamps are compared with double-precision tables computed here from their
 * formulas. The name test switches the current language, which is shared state, and leaves it
 * French.
 */
#include "editing/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>

#include "base/i18n.hpp"

namespace morv {
namespace {

constexpr Rgba kRed{200, 10, 20, 255};

float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Twice the signed area: its sign gives the winding.
float winding(const Stroke& s) {
  // Sums the cross products of neighbouring points. There is no closing term, so the outline must
  // repeat its first point at the end.
  float sum = 0.0f;
  for (size_t i = 0; i + 1 < s.points.size(); ++i) {
    sum += s.points[i].pos.x * s.points[i + 1].pos.y - s.points[i + 1].pos.x * s.points[i].pos.y;
  }
  return sum;
}

TEST(ShapeStroke, OutlinesAndStyleOfEveryKind) {
  struct Case {
    ShapeKind kind;
    uint64_t sides;
    size_t points;
    bool filled;  // with the fill flag on
  };
  // Side counts clamp to 3 to 16 and the first point is repeated: 0 and 2 give 3 + 1 = 4 points,
  // 40 gives 16 + 1 = 17. A star has two points per tip, so 100 gives 2 * 16 + 1 = 33. Lines and
  // arrows refuse the fill even when asked.
  const Case cases[] = {{ShapeKind::Line, 6, 2, false},     {ShapeKind::Arrow, 6, 5, false},
                        {ShapeKind::Rectangle, 6, 5, true}, {ShapeKind::Ellipse, 6, 65, true},
                        {ShapeKind::Polygon, 2, 4, true},   {ShapeKind::Polygon, 0, 4, true},
                        {ShapeKind::Polygon, 40, 17, true}, {ShapeKind::Star, 5, 11, true},
                        {ShapeKind::Star, 100, 33, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " sides " << c.sides);
    const Stroke s = build_shape_stroke(c.kind, {10, 20}, {110, 220}, kRed, 3.5f, true, c.sides);
    EXPECT_EQ(s.points.size(), c.points);
    EXPECT_EQ(s.fill, c.filled);
    EXPECT_FALSE(build_shape_stroke(c.kind, {10, 20}, {110, 220}, kRed, 3.5f, false, c.sides).fill);
    EXPECT_FALSE(s.smooth);
    EXPECT_EQ(s.tool, StrokeTool::Brush);
    EXPECT_EQ(s.color, kRed);
    EXPECT_EQ(s.base_width, 3.5f);
    EXPECT_EQ(s.id, 0u);
    EXPECT_EQ(s.z, 0.0);
    EXPECT_FALSE(s.gradient || s.anchors);
    for (const StrokePoint& p : s.points) EXPECT_EQ(p.width, 3.5f);
  }
}

TEST(ShapeStroke, ArrowHeadLengthClampsThenFollowsTheWidth) {
  struct Case {
    float length, width, head;
  };
  // The head is 28 for a 100 px shaft, held at 8 for a short one and at 40 for a long one. Width
  // 20 then lifts it to 50, past that upper limit, so the width has to be applied after the clamp.
  for (const Case& c : {Case{100, 2, 28}, Case{10, 2, 8}, Case{1000, 2, 40}, Case{100, 20, 50}}) {
    SCOPED_TRACE(testing::Message() << c.length << " px, width " << c.width);
    // The direction (0.6, 0.8) has length 1, so the shaft is as long as c.length says.
    const Vec2 s{50, 60}, e{50 + c.length * 0.6f, 60 + c.length * 0.8f};
    const Stroke a = build_shape_stroke(ShapeKind::Arrow, s, e, kRed, c.width, false, 0);
    ASSERT_EQ(a.points.size(), 5u);
    // The path runs start, tip, wing, tip, wing. It returns to the tip so that one stroke can draw
    // both wings.
    EXPECT_EQ(a.points[0].pos, s);
    EXPECT_EQ(a.points[1].pos, e);
    EXPECT_EQ(a.points[3].pos, e);
    EXPECT_NEAR(dist(a.points[2].pos, e), c.head, 1e-3f * c.head);
    EXPECT_NEAR(dist(a.points[4].pos, e), c.head, 1e-3f * c.head);
    // Each wing leaves the tip 0.45 rad off the shaft, on opposite sides.
    const Vec2 back = s - e, w1 = a.points[2].pos - e, w2 = a.points[4].pos - e;
    // The sign of the cross product tells on which side of the shaft a wing lies.
    const float cross1 = back.x * w1.y - back.y * w1.x, cross2 = back.x * w2.y - back.y * w2.x;
    EXPECT_GT(cross1, 0.0f);
    EXPECT_LT(cross2, 0.0f);
    // The dot product over both lengths is the cosine of the angle between shaft and wing.
    EXPECT_NEAR((back.x * w1.x + back.y * w1.y) / (dist(s, e) * c.head), std::cos(0.45f), 1e-4f);
  }
  // A click without a drag has no direction. The points must still equal the start, which a NaN
  // from dividing by zero length would fail.
  const Stroke dot = build_shape_stroke(ShapeKind::Arrow, {7, 8}, {7, 8}, kRed, 2, false, 0);
  for (const StrokePoint& p : dot.points) EXPECT_EQ(p.pos, (Vec2{7, 8}));
}

TEST(ShapeStroke, CornersFollowTheDragAndCurvesStartWhereTheyShould) {
  const Stroke down = build_shape_stroke(ShapeKind::Rectangle, {0, 0}, {40, 30}, kRed, 1, true, 0);
  const Stroke up = build_shape_stroke(ShapeKind::Rectangle, {40, 30}, {0, 0}, kRed, 1, true, 0);
  const Stroke across =
      build_shape_stroke(ShapeKind::Rectangle, {40, 0}, {0, 30}, kRed, 1, true, 0);
  // The second corner takes x from the drag's end and y from its start, so (40, 30) to (0, 0)
  // gives (0, 30).
  EXPECT_EQ(down.points[1].pos, (Vec2{40, 0}));
  EXPECT_EQ(up.points[1].pos, (Vec2{0, 30}));
  EXPECT_EQ(down.points[4].pos, down.points[0].pos);
  // Reversing the drag turns the corner list half a turn (same winding);
  // mirroring it on one axis reverses the winding.
  EXPECT_GT(winding(down) * winding(up), 0.0f);
  EXPECT_LT(winding(down) * winding(across), 0.0f);

  // The ellipse's last point is computed at 2π, not copied from the first.
  const Stroke e = build_shape_stroke(ShapeKind::Ellipse, {0, 0}, {200, 100}, kRed, 1, false, 0);
  EXPECT_EQ(e.points[0].pos, (Vec2{200, 50}));
  // Repeats the float arithmetic with the rounded 2π, because the comparison below is exact and
  // the sine there is not quite 0.
  const Vec2 last{100.0f + 100.0f * std::cos(6.2831855f), 50.0f + 50.0f * std::sin(6.2831855f)};
  EXPECT_EQ(e.points[64].pos, last);
  EXPECT_NEAR(e.points[16].pos.y, 100.0f, 1e-4f) << "a quarter turn down";

  const Stroke flat = build_shape_stroke(ShapeKind::Ellipse, {5, 9}, {5, 9}, kRed, 1, false, 0);
  for (const StrokePoint& p : flat.points) EXPECT_EQ(p.pos, (Vec2{5, 9}));

  const Stroke poly = build_shape_stroke(ShapeKind::Polygon, {0, 0}, {100, 80}, kRed, 1, false, 5);
  EXPECT_NEAR(poly.points[0].pos.x, 50.0f, 1e-4f);
  EXPECT_NEAR(poly.points[0].pos.y, 0.0f, 1e-4f) << "first vertex at the top centre";
  EXPECT_NEAR(dist(poly.points[5].pos, poly.points[0].pos), 0.0f, 1e-4f);

  const Stroke star = build_shape_stroke(ShapeKind::Star, {0, 0}, {100, 100}, kRed, 1, false, 5);
  const Vec2 c{50, 50};
  for (size_t i = 0; i < star.points.size(); ++i) {
    SCOPED_TRACE(i);
    // Even points are tips at radius 50 and odd ones notches at 21, which is 0.42 of it.
    EXPECT_NEAR(dist(star.points[i].pos, c), i % 2 == 0 ? 50.0f : 21.0f, 1e-4f);
  }
}

TEST(StampStroke, PointCountsFillAndPlacement) {
  struct Case {
    StampShape shape;
    size_t points;
  };
  const Case cases[] = {
      {StampShape::Heart, 49},     {StampShape::SpeechBubble, 32}, {StampShape::Badge, 33},
      {StampShape::Cross, 13},     {StampShape::Checkmark, 3},     {StampShape::Banner, 7},
      {StampShape::ArrowRight, 8}, {StampShape::ArrowUp, 8},       {StampShape::Bolt, 7},
      {StampShape::Pin, 23},       {StampShape::Home, 6},          {StampShape::Gear, 41},
      {StampShape::Sun, 25},       {StampShape::Cloud, 46}};
  // Stops the build when a stamp is added without a row in the table.
  static_assert(std::size(cases) == kStampShapeCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    const std::vector<Vec2> unit = stamp_shape_outline(c.shape);
    ASSERT_EQ(unit.size(), c.points);
    for (Vec2 p : unit) {
      EXPECT_TRUE(p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f) << p.x << "," << p.y;
    }
    // The checkmark is an open line of three points, which is also why its stroke is never filled
    // below.
    if (c.shape != StampShape::Checkmark) {
      EXPECT_NEAR(unit.back().x, unit.front().x, 1e-6f) << "closed";
      EXPECT_NEAR(unit.back().y, unit.front().y, 1e-6f) << "closed";
    }
    const Stroke s = build_stamp_stroke(c.shape, {500, 300}, 200, kRed, 4, true);
    ASSERT_EQ(s.points.size(), c.points);
    EXPECT_EQ(s.fill, c.shape != StampShape::Checkmark);
    EXPECT_FALSE(s.smooth);
    EXPECT_EQ(s.points[0].width, 4.0f);
    EXPECT_FALSE(build_stamp_stroke(c.shape, {500, 300}, 200, kRed, 4, false).fill);
  }
  const Stroke cross = build_stamp_stroke(StampShape::Cross, {500, 300}, 200, kRed, 4, true);
  // Size 200 scales the unit outline by 100, so this corner is (-0.36, -1) moved to the centre:
  // 500 - 36 and 300 - 100.
  EXPECT_EQ(cross.points[0].pos, (Vec2{464, 200}));
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const StrokePoint& p : cross.points) {
    x0 = std::min(x0, p.pos.x), y0 = std::min(y0, p.pos.y);
    x1 = std::max(x1, p.pos.x), y1 = std::max(y1, p.pos.y);
  }
  EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{400.0f, 200.0f, 600.0f, 400.0f}));

  // The heart closes on its top notch; the cloud's bumps reach the square's sides.
  const auto heart = stamp_shape_outline(StampShape::Heart);
  // At t = 0 the heart's formula gives -(13 - 5 - 2 - 1) / 17.
  EXPECT_NEAR(heart.front().y, -5.0f / 17.0f, 1e-6f);
  const auto cloud = stamp_shape_outline(StampShape::Cloud);
  EXPECT_EQ(cloud.front().x, -1.0f);
  EXPECT_NEAR(cloud.front().y, 0.15f, 1e-6f);
  EXPECT_EQ(cloud[44], (Vec2{-1.0f, 0.5f}));
  const auto gear = stamp_shape_outline(StampShape::Gear);
  EXPECT_EQ(gear[4], gear[5]) << "the root point between two teeth comes twice";
}

// The curved stamps point by point, worked out in double precision from
// their constructions.
TEST(StampStroke, CurvedOutlinesFollowTheirConstructions) {
  using Points = std::vector<std::array<double, 2>>;
  const double pi = M_PI;
  Points heart;
  // Dividing by 17 brings the lower tip to the square's edge: at t = π the bracket is -13 - 5 + 2
  // - 1 = -17, so y is 1.
  for (int i = 0; i <= 48; ++i) {
    const double t = i / 48.0 * 2 * pi;
    heart.push_back(
        {16 * std::pow(std::sin(t), 3) / 17,
         -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) / 17});
  }
  Points bubble;
  // Each row holds a corner arc's centre x and y, then its start and end angle. With radius 0.22
  // the arcs reach 0.78 + 0.22 = 1 at the sides and 0.33 + 0.22 = 0.55 at the bottom, where the
  // tail joins.
  const double corners[4][4] = {{-0.78, -0.78, pi, 1.5 * pi},
                                {0.78, -0.78, 1.5 * pi, 2 * pi},
                                {0.78, 0.33, 0, 0.5 * pi},
                                {-0.78, 0.33, 0.5 * pi, pi}};
  for (const auto& c : corners) {
    for (int j = 0; j <= 6; ++j) {
      const double a = c[2] + j / 6.0 * (c[3] - c[2]);
      bubble.push_back({c[0] + 0.22 * std::cos(a), c[1] + 0.22 * std::sin(a)});
    }
  }
  // Four arcs of 7 points fill indices 0 to 27, so the tail tip is 29 and the closing point 31.
  // The list copies front() before the insertion can move the vector's storage.
  bubble.insert(bubble.end(), {{-0.35, 0.55}, {-0.55, 1.0}, {-0.05, 0.55}, bubble.front()});
  // count includes tips and notches alike: 32 gives 16 of each. The quarter turn subtracted puts
  // the first tip at the top.
  const auto rays = [&](int count, double inner) {
    Points out;
    for (int i = 0; i < count; ++i) {
      const double a = double(i) / count * 2 * pi - pi / 2, k = i % 2 == 0 ? 1 : inner;
      out.push_back({k * std::cos(a), k * std::sin(a)});
    }
    // The closing point is written out as exactly (0, -1) instead of being computed at a full
    // turn.
    out.push_back({0, -1});
    return out;
  };
  Points sun;
  for (int i = 0; i < 24; ++i) {
    const double a = (i * 15 - 90) * pi / 180, k = i % 2 == 0 ? 1 : 0.55;
    sun.push_back({k * std::cos(a), k * std::sin(a)});
  }
  sun.push_back({0, -1});
  const struct Case {
    StampShape shape;
    Points points;
  } cases[] = {{StampShape::Heart, heart},
               {StampShape::SpeechBubble, bubble},
               {StampShape::Badge, rays(32, 0.88)},
               {StampShape::Sun, sun}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.shape));
    const std::vector<Vec2> got = stamp_shape_outline(c.shape);
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      // The tolerance leaves room for float rounding against these double values.
      EXPECT_NEAR(got[i].x, c.points[i][0], 2e-6);
      EXPECT_NEAR(got[i].y, c.points[i][1], 2e-6);
    }
  }
  // A few points by hand: the heart's widest point at t = π/2, the bubble's
  // tail tip, the Badge's first notch and the Sun's ray to the right.
  EXPECT_NEAR(heart[12][0], 16.0 / 17, 1e-12);
  EXPECT_NEAR(heart[12][1], -4.0 / 17, 1e-12);
  EXPECT_EQ(stamp_shape_outline(StampShape::SpeechBubble)[29], (Vec2{-0.55f, 1.0f}));
  const Vec2 notch = stamp_shape_outline(StampShape::Badge)[1];
  // Neighbouring points are 2π / 32 = π / 16 apart, measured here from the upward direction, hence
  // sine for x and cosine for y.
  EXPECT_NEAR(notch.x, 0.88 * std::sin(pi / 16), 2e-6);
  EXPECT_NEAR(notch.y, -0.88 * std::cos(pi / 16), 2e-6);
  // Index 6 is at 6 * 15 - 90 = 0 degrees.
  const Vec2 east = stamp_shape_outline(StampShape::Sun)[6];
  EXPECT_NEAR(east.x, 1, 2e-6);
  EXPECT_NEAR(east.y, 0, 2e-6);
}

TEST(StampStroke, NamesInBothLanguages) {
  struct Case {
    StampShape shape;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {{StampShape::Heart, "Cœur", "Heart"},
                        {StampShape::SpeechBubble, "Bulle", "Speech bubble"},
                        {StampShape::Checkmark, "Coche", "Checkmark"},
                        {StampShape::Banner, "Bannière", "Banner"},
                        {StampShape::ArrowRight, "Flèche →", "Arrow →"},
                        {StampShape::ArrowUp, "Flèche ↑", "Arrow ↑"},
                        {StampShape::Bolt, "Éclair", "Bolt"},
                        {StampShape::Pin, "Repère", "Pin"},
                        {StampShape::Gear, "Engrenage", "Gear"},
                        {StampShape::Cloud, "Nuage", "Cloud"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    // The name is looked up in the current language, so it must be set before each call.
    set_current_language(Language::Fr);
    EXPECT_EQ(stamp_shape_name(c.shape), c.fr);
    set_current_language(Language::En);
    EXPECT_EQ(stamp_shape_name(c.shape), c.en);
  }
  set_current_language(Language::Fr);
  // Stamps missing from the table above are only checked for having some French name. The cast
  // needs the enum values to run from 0 without gaps.
  for (size_t i = 0; i < kStampShapeCount; ++i) {
    EXPECT_FALSE(stamp_shape_name(static_cast<StampShape>(i)).empty());
  }
}

}  // namespace
}  // namespace morv
