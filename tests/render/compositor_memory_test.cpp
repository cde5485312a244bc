// What the compositor keeps in memory: no image for a layer with nothing to
// draw, and a working set that compose_working_set_bytes predicts exactly.
#include <gtest/gtest.h>

#include "compositor_fixture.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::raster_layer;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 200};

// A layer that holds something (a stroke) yet paints nothing on the canvas:
// what an empty layer rendered before it stopped having an image.
Layer off_canvas_stroke_layer() {
  Layer layer;
  layer.strokes.push_back(Stroke{.id = 77, .points = {{{-500, -500}, 4}, {{-400, -500}, 4}}});
  return layer;
}

uint64_t held_bytes(const CompositorCache& cache) {
  uint64_t bytes = cache.last.image ? cache.last.image->pixels.size() * 4 : 0;
  for (const auto& [id, entry] : cache.layer_images) bytes += entry.image.pixels.size() * 4;
  for (const auto& [id, entry] : cache.raster_images) bytes += entry.image.pixels.size() * 4;
  return bytes;
}

Layer clipped(Layer layer) {
  layer.clip = true;
  return layer;
}

TEST_F(CompositorTest, AnEmptyLayerKeepsNoImageAndComposesLikeATransparentOne) {
  Layer half = Layer{};
  half.opacity = 0.5f;
  Layer masked_styled;
  masked_styled.mask = Raster{};
  masked_styled.styles.push_back(LayerStyle{LayerStyle::Glow{}});
  Layer multiply;
  multiply.blend = BlendMode::Multiply;
  Layer invert;
  invert.adjustment = Adjustment::Curves{255, 128, 0};
  invert.clip = true;
  struct Case {
    const char* name;
    std::vector<Layer> below;  // the empty layer goes on top of these
    Layer empty;
    std::vector<Layer> above;
  };
  const std::vector<Case> cases = {
      {"alone at 50 %", {}, half, {}},
      {"over paint", {raster_layer(0, 0, 8, 8, kRed)}, multiply, {}},
      {"base of clipped paint", {raster_layer(0, 0, 4, 8, kRed)}, Layer{},
       {clipped(raster_layer(0, 0, 8, 8, kBlue))}},
      {"base of a clipped adjustment", {raster_layer(0, 0, 8, 8, kRed)}, Layer{}, {invert}},
      {"clipped itself", {raster_layer(0, 0, 4, 8, kRed)}, clipped(Layer{}),
       {clipped(raster_layer(2, 2, 6, 6, kBlue))}},
      {"with mask and styles", {raster_layer(0, 0, 8, 8, kRed)}, masked_styled, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Layer> layers = c.below;
    layers.push_back(c.empty);
    layers.insert(layers.end(), c.above.begin(), c.above.end());
    const size_t at = c.below.size();
    Document doc = document_of(8, 8, layers);
    Document reference = doc;
    Layer& drawn = reference.layers[at];
    drawn.strokes = off_canvas_stroke_layer().strokes;

    CompositorCache fresh;
    const PremulImage image = *compose_with(fresh, doc);
    EXPECT_EQ(image, *compose_with(fresh, reference)) << "then with a stroke";
    EXPECT_EQ(image, *compose_with(fresh, doc)) << "and empty again";
    const uint64_t id = doc.layers[at].id;
    EXPECT_TRUE(!fresh.layer_images.contains(id) || fresh.layer_images[id].image.pixels.empty());
    EXPECT_TRUE(!fresh.raster_images.contains(id) || fresh.raster_images[id].image.pixels.empty());
    CompositorCache other;
    EXPECT_EQ(image, *compose_with(other, reference));
  }
}

TEST_F(CompositorTest, TheWorkingSetIsWhatAFreshCacheHolds) {
  Layer strokes = off_canvas_stroke_layer();
  strokes.strokes[0].points = {{{2, 2}, 4}, {{60, 40}, 4}};
  Layer fill;
  fill.fill = LayerFill{LayerFill::Solid{Rgba{1, 2, 3, 255}}};
  Layer hidden = raster_layer(0, 0, 8, 8, kRed);
  hidden.visible = false;
  struct Case {
    const char* name;
    std::vector<Layer> layers;
    uint64_t images;  // of the document size, the composite included
  };
  const std::vector<Case> cases = {
      {"eight empty layers, one at 50 %", std::vector<Layer>(8), 1},
      {"raster: layer and raster images", {raster_layer(0, 0, 8, 8, kRed)}, 3},
      {"strokes only: no raster image", {strokes}, 2},
      {"fill", {fill}, 2},
      {"hidden and empty add nothing", {hidden, Layer{}, strokes}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = document_of(64, 48, c.layers);
    if (doc.layers.size() == 8) doc.layers[3].opacity = 0.5f;
    const uint64_t predicted = compose_working_set_bytes(doc);
    EXPECT_EQ(predicted, c.images * 64 * 48 * 4);
    CompositorCache fresh;
    ASSERT_TRUE(compose_with(fresh, doc));
    EXPECT_EQ(held_bytes(fresh), predicted);
    EXPECT_EQ(compose_working_set_bytes(doc, Size2u{640, 480}), predicted * 100);
  }
  // A document as read, its raster still stored text, counts its raster.
  Document stored = document_of(10, 10, {Layer{}});
  stored.layers[0].raster_png = "iVBORw0KGgo=";
  EXPECT_EQ(compose_working_set_bytes(stored), 3u * 400);
  // Each animation frame is composed alone: the widest stack counts.
  stored.frames = {AnimationFrame{std::vector<Layer>(2, raster_layer(0, 0, 2, 2, kRed))},
                   AnimationFrame{}};
  EXPECT_EQ(compose_working_set_bytes(stored), 5u * 400);
  // Past any memory: saturates instead of wrapping.
  stored.size = {kMaxCompositeWidth, kMaxCompositeWidth};
  EXPECT_EQ(compose_working_set_bytes(stored), uint64_t{1} << 62);
}

}  // namespace
}  // namespace morv
