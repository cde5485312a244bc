/*
 * Pins down which element of a layer a point picks, and the geometry behind that choice. The tests
 * build small documents with one layer and ask for the id under a point; the filled-shape cases
 * also ask the stroke test directly, so both routes must agree. The last test goes down to the
 * sample list, where widths and tolerance decide the reach of an outline. Many points sit exactly
 * on a limit or just past it, so a changed comparison or margin shows up at once.
 */
#include "editing/hit.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "editing/shapes.hpp"

namespace morv {
namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

Stroke line_stroke(uint64_t id, Vec2 a, Vec2 b, float width, double z = 0) {
  return Stroke{.id = id, .points = {{a, width}, {b, width}}, .z = z};
}

// A text at (10, 10) whose estimated box runs to (43, 58).
TextItem text_box_item(uint64_t id, double z) {
  // The bottom edge follows from the two lines of text: 10 + 2 × 20 × 1.2 = 58. Changing the text,
  // size or line height moves the limits that the box cases rely on.
  return TextItem{
      .id = id, .pos = {10, 10}, .text = "ab\ncde", .size = 20, .z = z, .line_height = 1.2f};
}

// No active layer is set here, so the tests rely on a new document's default pointing at its first
// layer.
Document one_layer() {
  Document doc;
  doc.layers.emplace_back("L", 1);
  return doc;
}

// The element seen under the pointer is the one picked: the top of the
// drawing order, with the kind order only breaking ties of z.
TEST(HitTest, TheTopmostElementInDrawingOrderWins) {
  struct Case {
    const char* name;
    double stroke_z, image_z, text_z;
    uint64_t picked;  // at (20, 20), where the three overlap
  };
  // A higher z wins whatever the kind: the stroke at 2 beats the image at 1, though at equal z a
  // stroke comes below both other kinds.
  const Case cases[] = {
      {"stroke drawn over an image", 2, 1, -5, 1},
      {"image over a text", -1, 3, 2, 3},
      {"stroke over a text", 9, -1, 1, 1},
      {"text on top", 0, 1, 2, 2},
      {"equal z: the text, then the image", 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = one_layer();
    Layer& layer = doc.layers[0];
    layer.strokes.push_back(line_stroke(1, {0, 20}, {100, 20}, 4, c.stroke_z));
    layer.images.push_back(ImageItem{.id = 3, .pos = {0, 0}, .size = {30, 100}, .z = c.image_z});
    layer.texts.push_back(text_box_item(2, c.text_z));
    EXPECT_EQ(hit_test_active_layer(doc, {20, 20}), c.picked);
    EXPECT_EQ(hit_test_active_layer(doc, {80, 20}), 1u) << "only the stroke there";
    EXPECT_EQ(hit_test_active_layer(doc, {80, 80}), std::nullopt);
  }

  Document doc = one_layer();
  Layer& layer = doc.layers[0];
  layer.images.push_back(ImageItem{.id = 3, .pos = {0, 0}, .size = {10, 10}, .z = 0});
  layer.images.push_back(ImageItem{.id = 4, .pos = {0, 0}, .size = {10, 10}, .z = 0});
  layer.strokes.push_back(line_stroke(1, {0, 5}, {10, 5}, 4, 0));
  EXPECT_EQ(hit_test_active_layer(doc, {5, 5}), 4u) << "at equal z the later image wins";
  // `layer` refers into `doc`, so each change below takes effect in the next query. With image 4
  // lowered to -1, image 3 and the stroke tie at z 0, and the image wins.
  layer.images[1].z = -1;
  EXPECT_EQ(hit_test_active_layer(doc, {5, 5}), 3u);
  layer.locked = true;
  EXPECT_EQ(hit_test_active_layer(doc, {5, 5}), 3u) << "locks are not consulted";
  layer.visible = false;
  EXPECT_EQ(hit_test_active_layer(doc, {5, 5}), std::nullopt);
}

// A turned box is easiest to check by turning the point back. For the text, (-20, 30) is (-30, 20)
// from the pivot; a quarter turn back gives (20, 30), which is (30, 40) in the upright box and so
// a hit. The spot (30, 30) goes back to (30, -10), above the box. The tiny angle uses an exact
// corner, because really turning it would push the point just outside.
TEST(HitTest, BoxesAreInclusiveAndTurnedAboutTheirPivot) {
  struct Case {
    const char* name;
    float rot;
    Vec2 point;
    bool hit;
  };
  // Text box (10, 10)–(43, 58) turned about pos (10, 10).
  const Case text_cases[] = {
      {"corner exactly", 0, {43, 58}, true},
      {"just outside", 0, {43.01f, 30}, false},
      {"tiny rotation counts as none", 1e-6f, {43, 58}, true},
      {"quarter turn about pos", kQuarterTurn, {-20, 30}, true},
      {"unrotated spot, once turned away", kQuarterTurn, {30, 30}, false},
  };
  for (const Case& c : text_cases) {
    SCOPED_TRACE(c.name);
    Document doc = one_layer();
    TextItem t = text_box_item(7, 0);
    t.rot = c.rot;
    doc.layers[0].texts.push_back(t);
    EXPECT_EQ(hit_test_active_layer(doc, c.point).has_value(), c.hit);
  }
  // Image (0, 40)–(100, 60), centre (50, 50).
  const Case image_cases[] = {
      {"edge exactly", 0, {100, 60}, true},
      {"tiny rotation counts as none", 1e-6f, {0, 40}, true},
      {"quarter turn about the centre", kQuarterTurn, {50, 95}, true},
      {"end of the unrotated image", kQuarterTurn, {95, 50}, false},
  };
  // Images turn about their centre, unlike texts. Turned back, (50, 95) becomes (95, 50), inside
  // the upright image, while (95, 50) becomes (50, 5), well above its top edge at 40.
  for (const Case& c : image_cases) {
    SCOPED_TRACE(c.name);
    Document doc = one_layer();
    doc.layers[0].images.push_back(
        ImageItem{.id = 8, .pos = {0, 40}, .size = {100, 20}, .rot = c.rot});
    EXPECT_EQ(hit_test_active_layer(doc, c.point).has_value(), c.hit);
  }
}

// A filled shape is hit wherever its fill shows, an open or unfilled one only
// on its outline; a notch of the outline is not part of the fill.
TEST(HitTest, FilledShapesAreHitInsideTheirFill) {
  const Stroke rect = build_shape_stroke(ShapeKind::Rectangle, {0, 0}, {100, 60}, {}, 2, true, 0);
  Stroke hollow = rect;
  hollow.fill = false;
  Stroke twice = rect;  // around twice: winding 2 is filled under the non-zero rule
  twice.points.insert(twice.points.end(), rect.points.begin(), rect.points.end());
  const Stroke star = build_shape_stroke(ShapeKind::Star, {0, 0}, {100, 100}, {}, 2, true, 5);
  // A U: two arms joined at the bottom, the notch between them open.
  Stroke u{.points = {{{0, 0}, 1}, {{30, 0}, 1}, {{30, 70}, 1}, {{70, 70}, 1},
                      {{70, 0}, 1}, {{100, 0}, 1}, {{100, 100}, 1}, {{0, 100}, 1}},
           .fill = true};
  // Two samples enclose no area, so the fill flag must add nothing: (60, 10) lies about 22 from
  // the line, far beyond its half width of 1.
  Stroke pair = line_stroke(0, {0, 0}, {100, 60}, 2);
  pair.fill = true;
  struct Case {
    const char* name;
    const Stroke& stroke;
    Vec2 point;
    bool hit;
  };
  const Case cases[] = {
      {"inside a filled rectangle", rect, {50, 30}, true},
      {"outside it", rect, {150, 30}, false},
      {"inside an unfilled one", hollow, {50, 30}, false},
      {"on the unfilled outline", hollow, {100, 30}, true},
      {"inside an outline drawn twice", twice, {50, 30}, true},
      {"centre of a filled star", star, {50, 50}, true},
      {"between two points of the star", star, {5, 5}, false},
      {"in an arm of the U", u, {15, 50}, true},
      {"in the notch of the U", u, {50, 30}, false},
      {"a filled pair of samples has no inside", pair, {60, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = one_layer();
    Stroke stroke = c.stroke;
    stroke.id = 5;
    doc.layers[0].strokes.push_back(stroke);
    EXPECT_EQ(hit_test_active_layer(doc, c.point).has_value(), c.hit);
    // With zero tolerance the direct test must give the same answer as the search through the
    // layer.
    EXPECT_EQ(stroke_hits(stroke, c.point, 0.0f), c.hit);
  }

  // The filled shape drawn over a line picks the shape inside it.
  Document doc = one_layer();
  // At (50, 30) both strokes are hit and the higher z decides. At (50, 20) the line is 10 away
  // with a half width of 2, so the fill alone makes the hit.
  Stroke top = rect;
  top.id = 2;
  top.z = 1;
  doc.layers[0].strokes = {line_stroke(1, {0, 30}, {100, 30}, 4, 0), top};
  EXPECT_EQ(hit_test_active_layer(doc, {50, 30}), 2u);
  EXPECT_EQ(hit_test_active_layer(doc, {50, 20}), 2u);
}

// A lone sample reaches half its width, taken as at least 1, plus the tolerance. A segment reaches
// half the larger of its two end widths, plus 0.5, plus the tolerance. Limits count as hits.
TEST(StrokeHitsPoint, SampleAndSegmentRules) {
  struct Case {
    const char* name;
    std::vector<StrokePoint> samples;
    Vec2 point;
    float tolerance;
    bool hit;
  };
  // For widths 2 and 6 the reach is 6 / 2 + 0.5 = 3.5 along the whole segment, even beside the
  // thin end; tolerance 1 makes it 4.5. Distance is measured to the segment, not to its endless
  // line: (13, 0) is 3 past the end, where the reach is 1.5.
  const Case cases[] = {
      {"no samples", {}, {0, 0}, 10, false},
      {"one thin sample counts as width 1", {{{0, 0}, 0.4f}}, {0.5f, 0}, 0, true},
      {"one thin sample, just beyond", {{{0, 0}, 0.4f}}, {0.6f, 0}, 0, false},
      {"one sample with tolerance", {{{0, 0}, 2}}, {0, 3}, 2, true},
      {"coincident pair: 0.5 margin", {{{5, 5}, 0}, {{5, 5}, 0}}, {5.5f, 5}, 0, true},
      {"coincident pair, beyond", {{{5, 5}, 0}, {{5, 5}, 0}}, {5.6f, 5}, 0, false},
      {"wider end counts", {{{0, 0}, 2}, {{10, 0}, 6}}, {1, 3.5f}, 0, true},
      {"beyond the wider end", {{{0, 0}, 2}, {{10, 0}, 6}}, {1, 3.6f}, 0, false},
      {"tolerance widens", {{{0, 0}, 2}, {{10, 0}, 6}}, {1, 4.5f}, 1, true},
      {"past the end of the segment", {{{0, 0}, 2}, {{10, 0}, 2}}, {13, 0}, 0, false},
      {"second segment", {{{0, 0}, 2}, {{10, 0}, 2}, {{10, 10}, 2}}, {11, 8}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stroke_hits_point(c.samples, c.point, c.tolerance), c.hit);
  }
}

}  // namespace
}  // namespace morv
