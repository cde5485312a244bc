#include "render/canvas_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "recording_painter.hpp"
#include "render/ribbon.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

using test::RecordedMesh;
using test::RecordingPainter;

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

std::vector<Vec2> positions(const RecordedMesh& mesh) {
  std::vector<Vec2> out;
  for (const PaintVertex& v : mesh.vertices) out.push_back(v.pos);
  return out;
}

bool axis_aligned_quad(const RecordedMesh& m) {
  const auto& v = m.vertices;
  return v.size() == 4 && v[0].pos.y == v[1].pos.y && v[1].pos.x == v[2].pos.x &&
         v[2].pos.y == v[3].pos.y && v[3].pos.x == v[0].pos.x;
}

TEST(CanvasDraw, TheDocumentTextureIsOneQuadThroughTheView) {
  RecordingPainter painter;
  const ViewTransform view{{100, 50}, 2.0f, 0.0f};
  paint_document_texture(painter, 40, 30, view, 77, Rgba{255, 255, 255, 255});
  ASSERT_EQ(painter.meshes.size(), 1u);
  const RecordedMesh& m = painter.meshes[0];
  EXPECT_EQ(m.texture, 77u);
  EXPECT_EQ(positions(m), (std::vector<Vec2>{{100, 50}, {180, 50}, {180, 110}, {100, 110}}));
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  const Vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.vertices[i].uv, uv[i]);
    EXPECT_EQ(m.vertices[i].color, (Rgba{255, 255, 255, 255}));
  }

  RecordingPainter turned;
  paint_document_texture(turned, 40, 30, ViewTransform{{0, 0}, 1.0f, kQuarter}, 77,
                         Rgba{1, 2, 3, 4});
  EXPECT_NEAR(turned.meshes[0].vertices[1].pos.x, 0, 1e-4);
  EXPECT_NEAR(turned.meshes[0].vertices[1].pos.y, 40, 1e-4);
}

TEST(CanvasDraw, PlainDocumentsAreThoseWhoseVisibleLayersNeedNoCompositor) {
  struct Case {
    const char* name;
    std::function<void(Layer&)> change;
    bool plain;
  };
  const Case cases[] = {
      {"opacity 0.9995", [](Layer& l) { l.opacity = 0.9995f; }, true},
      {"opacity 0.998", [](Layer& l) { l.opacity = 0.998f; }, false},
      {"multiply", [](Layer& l) { l.blend = BlendMode::Multiply; }, false},
      {"clip", [](Layer& l) { l.clip = true; }, false},
      {"raster tiles", [](Layer& l) { l.raster.set_pixel(0, 0, 0xffffffffu); }, false},
      {"adjustment", [](Layer& l) { l.adjustment = Adjustment::Levels{}; }, false},
      {"mask", [](Layer& l) { l.mask = Raster(); }, false},
      {"fill", [](Layer& l) { l.fill = LayerFill::Solid{}; }, false},
      {"drop shadow", [](Layer& l) { l.styles = {LayerStyle::default_drop_shadow()}; }, false},
      {"gradient stroke", [](Layer& l) { l.strokes.push_back(Stroke{.gradient = Gradient{}}); },
       false},
      {"hidden with a mask and a raster",
       [](Layer& l) {
         l.visible = false;
         l.mask = Raster();
         l.raster.set_pixel(0, 0, 0xffffffffu);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.layers = {Layer("a", 1), Layer("b", 2)};
    doc.layers[1].strokes.push_back(Stroke{.id = 3});
    c.change(doc.layers[1]);
    EXPECT_EQ(is_plain_document(doc), c.plain);
  }
}

TEST(CanvasDraw, ImagesAreRectanglesOnlyWhenNothingTurns) {
  ImageItem item{.id = 1, .pos = {10, 20}, .size = {30, 40}};
  struct Case {
    float rot, view_rotation;
    bool rectangle;
  };
  for (const Case& c : {Case{0.00005f, 0, true}, Case{0.5f, 0, false}, Case{0, 0.3f, false}}) {
    SCOPED_TRACE(c.rot);
    RecordingPainter painter;
    item.rot = c.rot;
    paint_image_item(painter, item, 5, ViewTransform{{3, 4}, 2.0f, c.view_rotation}, 0.5f);
    ASSERT_EQ(painter.meshes.size(), 1u);
    const RecordedMesh& m = painter.meshes[0];
    EXPECT_EQ(axis_aligned_quad(m), c.rectangle);
    EXPECT_EQ(m.vertices[0].color, (Rgba{128, 128, 128, 128}));
    EXPECT_EQ(m.vertices[2].uv, (Vec2{1, 1}));
    if (c.rectangle) {
      EXPECT_EQ(m.vertices[0].pos, (Vec2{23, 44}));
      EXPECT_EQ(m.vertices[2].pos, (Vec2{83, 124}));
    }
  }
  // Turned about its centre (25, 40): a quarter turn swaps the extents.
  RecordingPainter painter;
  item.rot = kQuarter;
  paint_image_item(painter, item, 5, ViewTransform{}, 1.0f);
  EXPECT_NEAR(painter.meshes[0].vertices[0].pos.x, 45, 1e-4);
  EXPECT_NEAR(painter.meshes[0].vertices[0].pos.y, 25, 1e-4);
  EXPECT_EQ(painter.meshes[0].vertices[0].color, (Rgba{255, 255, 255, 255}));
}

class CanvasTextTest : public testing::Test {
 protected:
  std::vector<RecordedMesh> paint(const TextItem& item, const ViewTransform& view,
                                  float opacity = 1.0f) {
    RecordingPainter painter;
    paint_text_item(painter, CanvasText{fonts.context(), 9}, item, view, opacity);
    return painter.meshes;
  }
  test::TextFixture fonts;
};

TEST_F(CanvasTextTest, TextTurnsWithTheView) {
  const TextItem item{.id = 1, .pos = {10, 20}, .text = "Ab", .size = 16};
  const ViewTransform flat{{100, 100}, 1.5f, 0.0f};
  const ViewTransform turned{{100, 100}, 1.5f, kQuarter};
  const auto a = paint(item, flat), b = paint(item, turned);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].texture, 9u);
  ASSERT_EQ(a[0].vertices.size(), b[0].vertices.size());
  // Every vertex of the turned view is the flat one turned a quarter about
  // the view's origin.
  for (size_t i = 0; i < a[0].vertices.size(); ++i) {
    const Vec2 p = a[0].vertices[i].pos - Vec2{100, 100};
    EXPECT_NEAR(b[0].vertices[i].pos.x, 100 - p.y, 1e-3);
    EXPECT_NEAR(b[0].vertices[i].pos.y, 100 + p.x, 1e-3);
    EXPECT_EQ(b[0].vertices[i].uv, a[0].vertices[i].uv);
  }
}

TEST_F(CanvasTextTest, PassColoursArePremultipliedAndScaledByTheOpacity) {
  TextItem item{.id = 1, .pos = {0, 0}, .text = "A", .size = 16, .color = {200, 100, 0, 128}};
  item.shadow = TextShadow{{2, 3}, Rgba{0, 0, 0, 255}};
  const auto meshes = paint(item, ViewTransform{{0, 0}, 2.0f, 0.0f}, 0.5f);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].vertices[0].color, (Rgba{0, 0, 0, 128}));
  const Rgba body = premultiply_in_linear_light({200, 100, 0, 128});
  const auto half = [](uint8_t v) { return uint8_t(std::floor(v * 0.5f + 0.5f)); };
  EXPECT_EQ(meshes[1].vertices[0].color,
            (Rgba{half(body[0]), half(body[1]), half(body[2]), half(body[3])}));
  // The shadow sits zoom × its offset from the body.
  EXPECT_NEAR(meshes[0].vertices[0].pos.x - meshes[1].vertices[0].pos.x, 4, 1e-4);
  EXPECT_NEAR(meshes[0].vertices[0].pos.y - meshes[1].vertices[0].pos.y, 6, 1e-4);

  EXPECT_TRUE(paint(TextItem{.text = "", .size = 16}, ViewTransform{}).empty());
  item.arc = TextArc{30, -90, false};
  item.text = "abc";
  EXPECT_EQ(paint(item, ViewTransform{}).size(), 6u) << "per character and pass";
}

TEST(CanvasDraw, PruningWaitsUntilTheCacheOutgrowsTheStrokes) {
  const auto document = [](int strokes) {
    std::vector<Layer> layers(2);
    for (int i = 0; i < strokes; ++i)
      layers[size_t(i % 2)].strokes.push_back(Stroke{.id = uint64_t(i + 1)});
    return layers;
  };
  StrokeMeshCache cache;
  for (uint64_t id = 1; id <= 12; ++id) cache[id] = StrokeMesh{};
  prune_stroke_mesh_cache(cache, document(10));
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_FALSE(cache.contains(11));

  for (uint64_t id = 11; id <= 12; ++id) cache[id] = StrokeMesh{};
  std::vector<Layer> twelve = document(10);
  twelve[0].strokes.push_back(Stroke{.id = 50});
  twelve[0].strokes.push_back(Stroke{.id = 51});
  prune_stroke_mesh_cache(cache, twelve);
  EXPECT_EQ(cache.size(), 12u) << "entries of deleted strokes may stay";
}

// Records which elements were offered and paints strokes in one colour.
class Choices : public DirectDrawChoices {
 public:
  std::optional<Rgba> stroke_color(const Layer&, const Stroke& s, float opacity) override {
    log.push_back("stroke " + std::to_string(s.id) + " " + std::to_string(opacity));
    return Rgba{1, 2, 3, 4};
  }
  std::optional<TextureHandle> image_texture(const Layer&, const ImageItem& item) override {
    log.push_back("image " + std::to_string(item.id));
    return item.id == 6 ? std::nullopt : std::optional<TextureHandle>(40 + item.id);
  }
  bool draws_text(const Layer&, const TextItem& item) override {
    log.push_back("text " + std::to_string(item.id));
    return false;
  }
  std::vector<std::string> log;
};

TEST(CanvasDraw, DirectDrawingFollowsLayersAndDrawOrderAndKeepsMeshes) {
  test::TextFixture fonts;
  Document doc;
  doc.layers = {Layer("bottom", 1), Layer("hidden", 2), Layer("top", 3)};
  Layer& bottom = doc.layers[0];
  bottom.opacity = 1.5f;
  bottom.strokes = {Stroke{.id = 1, .points = {{{0, 0}, 4}, {{9, 9}, 4}}, .z = 3}};
  bottom.images = {ImageItem{.id = 5, .size = {2, 2}, .z = 1}, ImageItem{.id = 6, .z = 2}};
  bottom.texts = {TextItem{.id = 7, .text = "t", .size = 9, .z = 0}};
  doc.layers[1].visible = false;
  doc.layers[1].strokes = {Stroke{.id = 8}};
  doc.layers[2].opacity = 0.5f;
  doc.layers[2].strokes = {Stroke{.id = 9, .points = {{{1, 1}, 4}}}};

  RecordingPainter painter;
  StrokeMeshCache meshes;
  Choices choices;
  paint_document_directly(painter, doc, ViewTransform{}, meshes, CanvasText{fonts.context(), 1},
                          choices);
  EXPECT_EQ(choices.log, (std::vector<std::string>{"text 7", "image 5", "image 6",
                                                   "stroke 1 1.000000", "stroke 9 0.500000"}));
  ASSERT_EQ(painter.meshes.size(), 3u);
  EXPECT_EQ(painter.meshes[0].texture, 45u);
  EXPECT_EQ(painter.meshes[1].vertices[0].color, (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes.at(1), stroke_mesh(bottom.strokes[0]));

  // A kept mesh is used as it is.
  meshes[9] = StrokeMesh{{{0, 0}, {5, 0}, {0, 5}}, {0, 1, 2}};
  RecordingPainter again;
  paint_document_directly(again, doc, ViewTransform{}, meshes, CanvasText{fonts.context(), 1},
                          choices);
  EXPECT_EQ(again.meshes.back().vertices.size(), 3u);
}

// A big text drawn after a small one grows the atlas in the same frame: the
// small one's glyphs must already carry texture coordinates for the grown
// atlas, the size the texture has when the frame is shown.
TEST(CanvasDraw, AnAtlasGrownDuringTheFrameLeavesNoStaleCoordinates) {
  struct DrawAll final : DirectDrawChoices {
    std::optional<Rgba> stroke_color(const Layer&, const Stroke&, float) override { return {}; }
    std::optional<TextureHandle> image_texture(const Layer&, const ImageItem&) override {
      return {};
    }
    bool draws_text(const Layer&, const TextItem&) override { return true; }
  } choices;
  test::TextFixture fonts;
  Document doc;
  doc.layers = {Layer("L", 1)};
  doc.layers[0].texts = {TextItem{.id = 1, .text = "small", .size = 12, .z = 0},
                         TextItem{.id = 2, .text = "BIG", .size = 400, .z = 1}};
  const uint32_t height_before = fonts.engine.atlas_height();
  StrokeMeshCache meshes;
  RecordingPainter first, second;
  paint_document_directly(first, doc, ViewTransform{}, meshes, CanvasText{fonts.context(), 1},
                          choices);
  ASSERT_GT(fonts.engine.atlas_height(), height_before) << "the big text grows the atlas";
  // The next frame finds every glyph in place: its coordinates are right.
  paint_document_directly(second, doc, ViewTransform{}, meshes, CanvasText{fonts.context(), 1},
                          choices);
  ASSERT_EQ(first.meshes.size(), second.meshes.size());
  ASSERT_FALSE(first.meshes.empty());
  for (size_t m = 0; m < first.meshes.size(); ++m) {
    ASSERT_EQ(first.meshes[m].vertices.size(), second.meshes[m].vertices.size());
    for (size_t i = 0; i < first.meshes[m].vertices.size(); ++i) {
      EXPECT_EQ(first.meshes[m].vertices[i].uv, second.meshes[m].vertices[i].uv) << m << " " << i;
    }
  }
}

}  // namespace
}  // namespace morv
