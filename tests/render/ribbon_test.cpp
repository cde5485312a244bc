/*
 * Checks how strokes become triangles and how those reach a painter. make_stroke builds the input,
 * stroke_mesh turns it into a filled outline, a ribbon of quads and discs, or a translucent strip,
 * and the tests compare vertices, indices, area and coverage. The painting tests hand strokes and
 * meshes to a RecordingPainter and read back the positions and colours it received. Exact index
 * positions are part of what is checked, so a change in the order of vertices or triangles fails
 * here.
 */
#include "render/ribbon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "recording_painter.hpp"

namespace morv {
namespace {

// The width is given both to the stroke and to each point, and smoothing is off, so the expected
// vertices follow directly from the points passed in.
Stroke make_stroke(std::vector<Vec2> points, float width, uint8_t alpha = 255, bool fill = false) {
  Stroke s{.color = {255, 0, 0, alpha}, .base_width = width, .fill = fill, .smooth = false};
  for (Vec2 p : points) s.points.push_back({p, width});
  return s;
}

size_t triangles(const StrokeMesh& m) { return m.indices.size() / 3; }

TEST(StrokeMesh, FilledOutlineFan) {
  EXPECT_EQ(stroke_mesh(make_stroke({{0, 0}, {10, 0}}, 1, 255, true)), StrokeMesh{});

  const Stroke square = make_stroke({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1, 255, true);
  const StrokeMesh m = stroke_mesh(square);
  // Four edges give four triangles of three vertices each, with the centre repeated instead of
  // shared. The centre is (20 / 5, 20 / 5) = (4, 4), since the closing point counts in the mean.
  ASSERT_EQ(m.positions.size(), 12u);
  EXPECT_EQ(triangles(m), 4u);
  // Centroid of all five points, the repeated one included; fresh vertices each.
  EXPECT_EQ(m.positions[0], (Vec2{4, 4}));
  EXPECT_EQ(m.positions[1], (Vec2{0, 0}));
  EXPECT_EQ(m.positions[2], (Vec2{10, 0}));
  EXPECT_EQ(m.positions[11], (Vec2{0, 0}));
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(m.indices[i], i);
}

TEST(StrokeMesh, RibbonsAndDiscs) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    float width;
    uint8_t alpha;
    size_t vertices, tris;
  };
  // A disc is a centre and 14 rim vertices, hence 15 vertices and 14 triangles. The opaque pair
  // adds a quad to two discs: 4 + 2 × 15 = 34 vertices and 2 + 2 × 14 = 30 triangles. The
  // translucent pair has no discs, whose overlap with the strip would be blended twice.
  const Case cases[] = {
      {"lone point of width 1: radius below 0.75", {{5, 5}}, 1, 255, 0, 0},
      {"lone point of width 2: one disc", {{5, 5}}, 2, 255, 15, 14},
      {"lone translucent point: one disc", {{5, 5}}, 2, 128, 15, 14},
      {"opaque pair: quad and two discs", {{0, 0}, {10, 0}}, 10, 255, 34, 30},
      {"translucent pair: strip only", {{0, 0}, {10, 0}}, 10, 128, 4, 2},
      {"no points", {}, 10, 255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StrokeMesh m = stroke_mesh(make_stroke(c.points, c.width, c.alpha));
    EXPECT_EQ(m.positions.size(), c.vertices);
    EXPECT_EQ(triangles(m), c.tris);
  }

  const StrokeMesh opaque = stroke_mesh(make_stroke({{0, 0}, {10, 0}}, 10));
  EXPECT_EQ(std::vector<Vec2>(opaque.positions.begin(), opaque.positions.begin() + 4),
            (std::vector<Vec2>{{0, 5}, {10, 5}, {10, -5}, {0, -5}}));
  EXPECT_EQ(std::vector<uint32_t>(opaque.indices.begin(), opaque.indices.begin() + 6),
            (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // First disc: centre at index 4, rim from angle 0, closing triangle back to the first rim vertex.
  EXPECT_EQ(opaque.positions[4], (Vec2{0, 0}));
  EXPECT_EQ(opaque.positions[5], (Vec2{5, 0}));
  EXPECT_EQ(std::vector<uint32_t>(opaque.indices.begin() + 6, opaque.indices.begin() + 9),
            (std::vector<uint32_t>{4, 5, 6}));
  // The quad takes 6 indices and the first 13 disc triangles 39, so the closing triangle starts at
  // 45. Index 18 is the last rim vertex and 5 the first.
  EXPECT_EQ(std::vector<uint32_t>(opaque.indices.begin() + 45, opaque.indices.begin() + 48),
            (std::vector<uint32_t>{4, 18, 5}));
  // The comparison is exact, so the angle is computed in float with a float value of 2π.
  const float a = 1.0f / 14.0f * 6.2831855f;
  EXPECT_EQ(opaque.positions[6], (Vec2{5 * std::cos(a), 5 * std::sin(a)}));

  const StrokeMesh strip = stroke_mesh(make_stroke({{0, 0}, {10, 0}}, 10, 128));
  // The strip stores a left and a right vertex for each sample, while the quad above goes round
  // its corners.
  EXPECT_EQ(strip.positions, (std::vector<Vec2>{{0, 5}, {0, -5}, {10, 5}, {10, -5}}));
  EXPECT_EQ(strip.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
}

TEST(StrokeMesh, TranslucentStripStaysFiniteOverRepeatedSamples) {
  const StrokeMesh m = stroke_mesh(make_stroke({{0, 0}, {10, 0}, {10, 0}, {10, 0}}, 4, 100));
  // Repeated samples are kept: four samples give 4 × 2 vertices and three quads, two of them flat.
  ASSERT_EQ(m.positions.size(), 8u);
  EXPECT_EQ(triangles(m), 6u);
  for (Vec2 p : m.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  // Middle sample: unit(0) falls back to (1, 0) and adds to the incoming direction.
  EXPECT_EQ(m.positions[2], (Vec2{10, 2}));
}

TEST(SmoothRibbonSamples, CatmullRomStepsAndHalfWidths) {
  const std::vector<StrokePoint> pts{{{0, 0}, 0.2f}, {{30, 0}, 4}, {{31.5f, 0}, 8}};
  const auto s = smooth_ribbon_samples(pts);
  // The segment of length 30 gives 10 samples, the one of 1.5 gives a single one, and the end
  // point is added: 12. That is why index 10 is the middle point.
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[0], (RibbonSample{{0, 0}, 0.5f})) << "width 0.2 still gets half-width 0.5";
  EXPECT_EQ(s[10], (RibbonSample{{30, 0}, 2}));
  EXPECT_EQ(s[11], (RibbonSample{{31.5f, 0}, 4}));
  // Sample 5 is halfway along the first segment, where the width is 0.2 + 3.8 × 0.5 = 2.1 and the
  // half-width 1.05.
  EXPECT_FLOAT_EQ(s[5].half_width, (0.2f + 3.8f * 0.5f) * 0.5f);

  const std::vector<StrokePoint> long_segment{{{0, 0}, 1}, {{1000, 0}, 1}, {{1000, 1}, 1}};
  // The long segment is capped at 64 samples; the short one and the end point add one each.
  EXPECT_EQ(smooth_ribbon_samples(long_segment).size(), 64u + 1 + 1);
  const std::vector<StrokePoint> two{{{0, 0}, 3}, {{100, 0}, 0}};
  EXPECT_EQ(smooth_ribbon_samples(two),
            (std::vector<RibbonSample>{{{0, 0}, 1.5f}, {{100, 0}, 0.5f}}));
}

// ----------------------------------------------------------------- painting

TEST(PaintStroke, ColoursArePremultipliedInLinearLight) {
  struct Case {
    Rgba straight, expected;
  };
  // Colour is scaled by alpha in linear light and encoded again: full red at alpha 128 is 0.502
  // linear, which encodes to 188, where scaling the stored byte would give 128. Alpha itself is
  // unchanged.
  for (const Case& c :
       {Case{{255, 0, 0, 0}, {0, 0, 0, 0}}, Case{{12, 34, 56, 255}, {12, 34, 56, 255}},
        Case{{255, 0, 0, 128}, {188, 0, 0, 128}}, Case{{5, 5, 5, 128}, {3, 3, 3, 128}}}) {
    SCOPED_TRACE(testing::PrintToString(c.straight));
    test::RecordingPainter painter;
    Stroke s = make_stroke({{0, 0}, {10, 0}}, 4, c.straight[3]);
    s.color = c.straight;
    paint_stroke(painter, s, {}, {250, 250, 252, 255});
    ASSERT_EQ(painter.meshes.size(), 1u);
    EXPECT_EQ(painter.meshes[0].vertices[0].color, c.expected);
  }

  test::RecordingPainter painter;
  // The eraser ignores its own colour and its alpha of 128, and paints with the opaque colour
  // passed as the last argument.
  Stroke eraser = make_stroke({{0, 0}, {10, 0}}, 4, 128);
  eraser.tool = StrokeTool::Eraser;
  paint_stroke(painter, eraser, {}, {250, 250, 252, 255});
  ASSERT_EQ(painter.meshes.size(), 1u);
  EXPECT_EQ(painter.meshes[0].vertices[0].color, (Rgba{250, 250, 252, 255}));
}

TEST(PushRibbonMesh, MapsThroughTheViewUntexturedInOneColour) {
  const StrokeMesh mesh{{{1, 1}, {1, 0}, {0, 0}}, {0, 1, 2}};
  const Rgba color{10, 20, 30, 40};

  test::RecordingPainter flat;
  push_ribbon_mesh(flat, mesh, color, ViewTransform{{10, 20}, 2, 0});
  ASSERT_EQ(flat.meshes.size(), 1u);
  const auto& fm = flat.meshes[0];
  // Scaling by 2 and then adding the offset takes (1, 1) to (12, 22).
  EXPECT_EQ(fm.vertices[0].pos, (Vec2{12, 22}));
  EXPECT_EQ(fm.indices, mesh.indices);
  EXPECT_EQ(fm.texture, kNoTexture);
  for (const auto& v : fm.vertices) {
    EXPECT_EQ(v.color, color);
    EXPECT_EQ(v.uv, (Vec2{0, 0}));
  }

  test::RecordingPainter turned;
  // A quarter turn takes the scaled point (2, 0) to (0, 2), and the offset moves it to (10, 22).
  // The tolerance allows for the rounding of π / 2.
  push_ribbon_mesh(turned, mesh, color, ViewTransform{{10, 20}, 2, std::numbers::pi_v<float> / 2});
  const Vec2 p = turned.meshes[0].vertices[1].pos;
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 22, 1e-5);

  test::RecordingPainter none;
  push_ribbon_mesh(none, StrokeMesh{{{1, 1}}, {}}, color, {});
  EXPECT_TRUE(none.meshes.empty());
}

// ----------------------------------------------------- filled outline shapes

double triangle_area(const StrokeMesh& m, size_t t) {
  const Vec2 a = m.positions[m.indices[3 * t]];
  const Vec2 b = m.positions[m.indices[3 * t + 1]];
  const Vec2 c = m.positions[m.indices[3 * t + 2]];
  return std::abs((double(b.x) - a.x) * (double(c.y) - a.y) -
                  (double(b.y) - a.y) * (double(c.x) - a.x)) /
         2;
}

double mesh_area(const StrokeMesh& m) {
  // Areas are added without sign, so overlapping triangles count twice. A total equal to the
  // shape's area therefore speaks against overlap, which signed areas could hide.
  double sum = 0;
  for (size_t t = 0; t < triangles(m); ++t) sum += triangle_area(m, t);
  return sum;
}

int coverage(const StrokeMesh& m, Vec2 p) {
  int count = 0;
  for (size_t t = 0; t < triangles(m); ++t) {
    const Vec2 v[3] = {m.positions[m.indices[3 * t]], m.positions[m.indices[3 * t + 1]],
                       m.positions[m.indices[3 * t + 2]]};
    // Only points strictly inside count, whichever way the triangle winds. A point on an edge
    // counts for neither neighbour, so callers pick odd coordinates such as (5.1, 20.3).
    int pos = 0, neg = 0;
    for (int k = 0; k < 3; ++k) {
      const Vec2 a = v[k], b = v[(k + 1) % 3];
      const double c =
          (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
      pos += c > 0;
      neg += c < 0;
    }
    count += (pos == 3 || neg == 3);
  }
  return count;
}

TEST(StrokeMesh, FilledOutlinesThatAreNotStarShapedStayInside) {
  // The centroid (13.3, 13.3) lies in the notch: a fan from it would paint there.
  const Stroke u = make_stroke(
      {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}}, 1, 255,
      true);
  const StrokeMesh um = stroke_mesh(u);
  ASSERT_EQ(um.positions.size(), 3 * triangles(um)) << "three fresh vertices per triangle";
  // The outer square of 900 less the notch of 10 × 20 leaves 700.
  EXPECT_NEAR(mesh_area(um), 700, 1e-9);
  EXPECT_EQ(coverage(um, {15, 20}), 0);
  EXPECT_EQ(coverage(um, {5.1f, 20.3f}), 1);

  const StrokeMesh eight =
      stroke_mesh(make_stroke({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 1, 255, true));
  // The two lobes are triangles of base 10 and height 5, 25 each. The points above and below the
  // crossing lie outside both.
  EXPECT_NEAR(mesh_area(eight), 50, 1e-3);
  EXPECT_EQ(coverage(eight, {2.1f, 5.3f}), 1);
  EXPECT_EQ(coverage(eight, {8.2f, 4.9f}), 1);
  EXPECT_EQ(coverage(eight, {5.1f, 2.3f}), 0);
  EXPECT_EQ(coverage(eight, {5.1f, 8.3f}), 0);
}

TEST(StrokeMesh, DegenerateFilledOutlinesGiveNothingAndStayFinite) {
  const float nan = std::nanf("");
  for (const auto& pts : std::vector<std::vector<Vec2>>{{{0, 0}, {5, 5}, {10, 10}, {0, 0}},
                                                        {{3, 3}, {3, 3}, {3, 3}},
                                                        {{0, 0}, {nan, 1}, {10, 0}, {0, 0}}}) {
    const StrokeMesh m = stroke_mesh(make_stroke(pts, 1, 255, true));
    // Area is tested instead of emptiness, so flat triangles are allowed. A NaN area would fail as
    // well.
    EXPECT_NEAR(mesh_area(m), 0, 1e-9);
    for (Vec2 p : m.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
}  // namespace morv
