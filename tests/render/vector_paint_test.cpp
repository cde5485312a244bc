/*
 * Paints small hand-built layers onto blank images and checks single pixels, or compares whole
 * images byte for byte. Layers go through `draw_layer_elements` with the fixture fonts, while the
 * mesh and text-pass tests call `stroke_path_from_mesh`, `fill_path` and `draw_text_passes`
 * directly, so that geometry alone decides the result. Each paint starts from a fresh image and an
 * empty atlas slot, so two paints can be compared without one leaving marks in the other. Expected
 * colours are premultiplied, as the image stores them.
 */
#include "render/vector_paint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "text_fixture.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 128;
// Opaque on purpose: at alpha 255 the premultiplied and the straight form are equal, so a pixel
// can be compared with the colour as written.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Unpacks red from the lowest byte and alpha from the highest: 0x80003264 gives (100, 50, 0, 128).
// The result stays premultiplied, and the coordinates are not checked, so they must lie inside the
// image.
Rgba px(const PremulImage& image, int x, int y) {
  const uint32_t p = image.pixels[size_t(y) * image.width + size_t(x)];
  return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

// The first corner is repeated at the end to close the outline. Edges on whole coordinates fall
// between pixels, so a square from 20 to 80 covers pixels 20 to 79.
Stroke filled_square(float x0, float y0, float x1, float y1, Rgba color = kRed) {
  Stroke s;
  s.fill = true;
  s.color = color;
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 1.0f});
  }
  return s;
}

Stroke line(Vec2 a, Vec2 b, float width, Rgba color = kRed) {
  Stroke s;
  s.color = color;
  // Without smoothing the two points are painted as given.
  s.smooth = false;
  s.points = {{a, width}, {b, width}};
  return s;
}

class VectorPaintTest : public testing::Test {
 protected:
  // `edited` is the id of the text being edited, which is left out of the painting. `clip`
  // excludes its right and bottom edges, and pixels outside it stay transparent.
  PremulImage paint(const Layer& layer, std::optional<uint64_t> edited = std::nullopt,
                    PixelRect clip = {0, 0, int32_t(kSide), int32_t(kSide)}) {
    PremulImage image(kSide, kSide);
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, layer, text.context(), edited, atlas, clip);
    return image;
  }
  static Layer with_strokes(std::vector<Stroke> strokes) {
    Layer layer;
    layer.strokes = std::move(strokes);
    return layer;
  }

  test::TextFixture text;
};

TEST_F(VectorPaintTest, EraserStrokesPaintNothingAndGradientsNeedTheFillFlag) {
  Stroke eraser = line({10, 10}, {100, 100}, 8);
  eraser.tool = StrokeTool::Eraser;
  EXPECT_EQ(paint(with_strokes({eraser})), PremulImage(kSide, kSide));

  Stroke plain = line({10, 10}, {100, 100}, 8, Rgba{0, 128, 0, 200});
  Stroke graded = plain;
  graded.gradient = Gradient{GradientKind::Linear, {0, 0}, {128, 0}, {{0, kRed}, {1, kBlue}}};
  const PremulImage solid = paint(with_strokes({plain}));
  // Rules out that the comparison below holds merely because both images are blank.
  EXPECT_NE(solid, PremulImage(kSide, kSide));
  EXPECT_EQ(paint(with_strokes({graded})), solid);
}

TEST_F(VectorPaintTest, DegenerateGradientsFallBackAsSpecified) {
  struct Case {
    const char* name;
    Gradient gradient;
    Rgba expected;
  };
  // The stroke's own green appears in none of the stops, so the pixel tells a fallback to the
  // stroke's colour from a fallback to a stop.
  const Case cases[] = {
      {"linear with coincident points: last stop",
       {GradientKind::Linear, {50, 50}, {50, 50}, {{0, kRed}, {1, kBlue}}},
       kBlue},
      {"radial of radius 0: the stroke's colour",
       {GradientKind::Radial, {50, 50}, {50, 50}, {{0, kRed}, {1, kBlue}}},
       Rgba{0, 255, 0, 255}},
      {"one stop: that stop", {GradientKind::Radial, {0, 0}, {90, 0}, {{0.3f, kBlue}}}, kBlue},
      {"no stops: the stroke's colour",
       {GradientKind::Linear, {0, 0}, {90, 0}, {}},
       Rgba{0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stroke s = filled_square(20, 20, 80, 80, Rgba{0, 255, 0, 255});
    s.gradient = c.gradient;
    EXPECT_EQ(px(paint(with_strokes({s})), 50, 50), c.expected);
  }
}

TEST_F(VectorPaintTest, LinearStopsKeepListOrderWhileConicStopsAreSorted) {
  Stroke linear = filled_square(0, 0, 128, 128);
  linear.gradient = Gradient{GradientKind::Linear, {0, 0}, {128, 0}, {{1, kBlue}, {0, kRed}}};
  // Positions 1, then 0 raised to 1: blue up to the end, no red ramp.
  EXPECT_EQ(px(paint(with_strokes({linear})), 2, 64), kBlue);

  Stroke conic = filled_square(0, 0, 128, 128);
  conic.gradient = Gradient{GradientKind::Conic, {50, 50}, {100, 50}, {{0, kRed}, {1, kBlue}}};
  const PremulImage image = paint(with_strokes({conic}));
  // The start direction runs from (50, 50) to the right. Taken at pixel centres, (70, 50) lies
  // 20.5 right and 0.5 below, about 1.4° or 0.004 of a turn, so red is near 254; (70, 49) lies as
  // far on the other side, at about 0.996.
  const Rgba below = px(image, 70, 50), above = px(image, 70, 49);
  EXPECT_GT(below[0], 250);  // just clockwise of the start direction: red
  EXPECT_LT(below[2], 5);
  EXPECT_GT(above[2], 250);  // just before it, a whole turn later: blue
  EXPECT_LT(above[0], 5);
  // Half a turn round, halfway between.
  EXPECT_NEAR(px(image, 20, 50)[0], 128, 2);

  Stroke reversed = conic;
  // The same stops in the other order must give the same bytes, which holds only if they are
  // sorted by position first.
  reversed.gradient->stops = {{1, kBlue}, {0, kRed}};
  EXPECT_EQ(paint(with_strokes({reversed})), image);
}

TEST_F(VectorPaintTest, AFilledOutlineIsFilledAsItselfNotAsAFan) {
  // A U whose centroid lies in its notch: a fan from the centroid would
  // cover the notch.
  Stroke u;
  u.fill = true;
  for (Vec2 p :
       {Vec2{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}}) {
    u.points.push_back({p, 1.0f});
  }
  const PremulImage image = paint(with_strokes({u}));
  EXPECT_EQ(px(image, 15, 20), (Rgba{0, 0, 0, 0}));
  // No colour was set, so both arms show the default of a `Stroke`, opaque black.
  EXPECT_EQ(px(image, 5, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px(image, 25, 20), (Rgba{0, 0, 0, 255}));
}

TEST_F(VectorPaintTest, MeshTrianglesAllTurnOneWay) {
  StrokeMesh mesh;
  mesh.positions = {{0, 0}, {10, 0}, {0, 10}, {5, 5}};
  mesh.indices = {0, 1, 2, 0, 2, 1};  // the same triangle in both turns
  const std::optional<Path> path = stroke_path_from_mesh(mesh);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->contours.size(), 2u);
  // Equal contours mean the same corners in the same order, so the second triangle was turned to
  // match the first.
  EXPECT_EQ(path->contours[0], path->contours[1]);
  EXPECT_FALSE(stroke_path_from_mesh(StrokeMesh{}));

  // Overlapping triangles of one stroke add up instead of cancelling.
  PremulImage image(20, 20);
  // Both contours cover pixel (2, 2). With opposite turns their windings of +1 and −1 would sum to
  // 0 and leave it empty.
  fill_path(image, *path, solid_shader(kRed), image.bounds());
  EXPECT_EQ(px(image, 2, 2), kRed);
}

TEST_F(VectorPaintTest, ImageItemsCoverTheirPlacementAndBadPixelsAreSkipped) {
  ImageItem item;
  item.pos = {10, 20};
  item.size = {100, 50};
  item.pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 255));
  Layer layer;
  layer.images = {item};
  const PremulImage image = paint(layer);
  EXPECT_EQ(px(image, 10, 20)[3], 255);
  EXPECT_EQ(px(image, 109, 69)[3], 255);
  EXPECT_EQ(px(image, 60, 45), (Rgba{255, 255, 255, 255}));
  // One pixel beyond the left, top, right and bottom edge in turn: the item spans x 10 to 109 and
  // y 20 to 69.
  for (auto [x, y] : {std::pair{9, 20}, {10, 19}, {110, 69}, {109, 70}}) {
    EXPECT_EQ(px(image, x, y)[3], 0) << x << "," << y;
  }

  // A 2 × 2 picture needs 16 bytes of RGBA; with 15 the item is skipped and the paint still
  // completes.
  layer.images[0].pixels = make_pixels(2, 2, std::vector<uint8_t>(15, 255));
  EXPECT_EQ(paint(layer), PremulImage(kSide, kSide));
}

TEST_F(VectorPaintTest, ImagesArePremultipliedAndTurnedAboutTheirCentre) {
  ImageItem item;
  item.pos = {40, 60};
  item.size = {40, 8};
  item.rot = std::numbers::pi_v<float> / 2;
  // Straight (200, 100, 0) at alpha 128: ⌊c · a / 255⌋ = (100, 50, 0).
  // Four pixels written out: inserting them in a loop draws a false
  // -Wstringop-overflow from g++ 12 at -O3.
  const std::vector<uint8_t> bytes{200, 100, 0, 128, 200, 100, 0, 128,
                                   200, 100, 0, 128, 200, 100, 0, 128};
  item.pixels = make_pixels(2, 2, bytes);
  Layer layer;
  layer.images = {item};
  const PremulImage image = paint(layer);
  // The 40 × 8 picture turned a quarter about (60, 64) stands 8 wide, 40 high.
  EXPECT_EQ(px(image, 60, 50), (Rgba{100, 50, 0, 128}));
  EXPECT_EQ(px(image, 60, 80), (Rgba{100, 50, 0, 128}));
  // Inside the unturned box (x 40 to 80) but left of the turned one (x 56 to 64), so a picture
  // left unturned would fail here.
  EXPECT_EQ(px(image, 45, 64)[3], 0);
}

TEST_F(VectorPaintTest, WhiteSpaceAndTheEditedTextPaintNothing) {
  Layer layer;
  layer.texts = {TextItem{.id = 1, .pos = {10, 10}, .text = " \t\n\u00a0", .size = 20},
                 TextItem{.id = 2, .pos = {10, 60}, .text = "Hello", .size = 20}};
  EXPECT_EQ(paint(layer, 2), PremulImage(kSide, kSide));
  // With no text being edited "Hello" does appear, so the blank image above is due to the id and
  // not to a text that cannot be drawn.
  EXPECT_NE(paint(layer), PremulImage(kSide, kSide));
}

TEST_F(VectorPaintTest, TextWithOutlinesAndArcsPaintsInItsColours) {
  Layer layer;
  TextItem item{.id = 1, .pos = {10, 10}, .text = "H", .size = 60, .color = kRed};
  item.outline_w = 3;
  item.outline_color = kBlue;
  layer.texts = {item};
  const PremulImage image = paint(layer);
  int red = 0, blue = 0;
  for (int y = 0; y < int(kSide); ++y) {
    for (int x = 0; x < int(kSide); ++x) {
      const Rgba c = px(image, x, y);
      // Only exact matches count; blended pixels along the edges belong to neither colour.
      red += c == kRed;
      blue += c == kBlue;
    }
  }
  EXPECT_GT(red, 50) << "the body lies over the outline passes";
  EXPECT_GT(blue, 50);

  layer.texts[0].arc = TextArc{40, -90, false};
  layer.texts[0].text = "ABC";
  layer.texts[0].pos = {64, 64};
  const PremulImage arc = paint(layer);
  // The characters sit on the circle above the centre, not at pos.
  EXPECT_EQ(px(arc, 64, 64)[3], 0);
  int top = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 30; x < 100; ++x) top += px(arc, x, y)[3] > 0;
  }
  EXPECT_GT(top, 50);
}

// A synthetic atlas and one glyph quad of 10 × 2 make the two branches
// of draw_text_passes exact.
class TextPassesTest : public testing::Test {
 protected:
  PremulImage draw(float angle, std::vector<DrawPass> passes) {
    PremulImage image(40, 40);
    // The text's origin and the pivot are the same point, so turning leaves the row's start in
    // place.
    draw_text_passes(image, atlas(), rows, {20, 20}, {20, 20}, angle, passes, image.bounds());
    return image;
  }
  FontAtlasSnapshot atlas() { return {4, 4, coverage, 1}; }

  std::vector<uint8_t> coverage = std::vector<uint8_t>(16, 255);
  // One row with one glyph whose quad takes in the whole atlas. As every texel is 255, sampling
  // cannot soften the colour, and pixels inside the quad are exactly that of the pass.
  std::vector<LayoutRow> rows{
      LayoutRow{0, 0, 10, {LayoutGlyph{'x', {0, 0}, {0, 0}, {10, 2}, 10, 0, 0, 4, 4}}}};
};

TEST_F(TextPassesTest, SmallAnglesTakeTheUnrotatedBranchAndLargeOnesTurnAboutThePivot) {
  const std::vector<DrawPass> body{{{0, 0}, kRed}};
  const PremulImage straight = draw(0, body);
  EXPECT_EQ(px(straight, 29, 21), kRed);
  EXPECT_EQ(px(straight, 20, 22)[3], 0);
  // Over the quad's length of 10 this angle shifts the far end by only 0.0001 of a pixel.
  EXPECT_EQ(draw(0.00001f, body), straight);

  const PremulImage turned = draw(std::numbers::pi_v<float> / 2, body);
  // A quarter turn clockwise about (20, 20): the quad now spans x 18–20, y 20–30.
  EXPECT_EQ(px(turned, 18, 29), kRed);
  EXPECT_EQ(px(turned, 19, 20), kRed);
  // Covered while the quad was straight, so this catches one that was not turned.
  EXPECT_EQ(px(turned, 25, 20)[3], 0);
  EXPECT_EQ(px(turned, 20, 25)[3], 0);
}

TEST_F(TextPassesTest, LaterPassesLieOverEarlierOnes) {
  // The blue pass, one pixel lower, covers rows 21 and 22, the red one rows 20 and 21. They share
  // row 21, where the later red must win.
  const PremulImage image = draw(0, {{{0, 1}, kBlue}, {{0, 0}, kRed}});
  EXPECT_EQ(px(image, 25, 20), kRed);
  EXPECT_EQ(px(image, 25, 21), kRed);
  EXPECT_EQ(px(image, 25, 22), kBlue);
}

TEST_F(VectorPaintTest, RepaintingARectangleGivesTheBytesOfAWholePaint) {
  Layer layer;
  Stroke graded = filled_square(5, 5, 120, 100);
  graded.gradient = Gradient{GradientKind::Radial, {60, 50}, {100, 50}, {{0, kRed}, {1, kBlue}}};
  Stroke conic = filled_square(30, 40, 90, 120);
  conic.gradient = Gradient{GradientKind::Conic, {60, 80}, {90, 60}, {{0, kRed}, {1, kBlue}}};
  // The translucent line makes blending part of the comparison: painting a pixel twice, or over
  // the wrong backdrop, would change its bytes.
  layer.strokes = {graded, line({0, 0}, {127, 90}, 9, Rgba{0, 0, 0, 120}), conic};
  ImageItem item;
  item.pos = {20, 30};
  item.size = {70, 45};
  item.rot = 0.3f;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 9; ++i)
    bytes.insert(bytes.end(), {uint8_t(i * 25), 90, 200, uint8_t(100 + i * 15)});
  item.pixels = make_pixels(3, 3, bytes);
  item.z = 1;
  layer.images = {item};
  layer.texts = {TextItem{.id = 9, .pos = {30, 40}, .text = "Ag", .size = 40, .rot = 0.2f, .z = 2}};

  const PremulImage whole = paint(layer);
  // Cuts through the strokes, the turned picture and the text, at coordinates that are not round,
  // so colours and coverage must depend on the position in the image and not on the clip's corner.
  const PixelRect part{37, 21, 81, 64};
  const PremulImage piece = paint(layer, std::nullopt, part);
  for (int y = 0; y < int(kSide); ++y) {
    for (int x = 0; x < int(kSide); ++x) {
      const bool inside = x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1;
      // Stops at the first differing pixel instead of reporting up to 16384 of them.
      ASSERT_EQ(px(piece, x, y), inside ? px(whole, x, y) : Rgba{}) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace morv
