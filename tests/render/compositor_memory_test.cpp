// What the compositor keeps in memory: no image for a layer with nothing to
// draw, and a working set that compose_working_set_bytes predicts exactly.
#include <gtest/gtest.h>

#include "compositor_fixture.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::paint_rect;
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
    EXPECT_TRUE(!fresh.raster_stamps.contains(id) || fresh.raster_stamps[id].tile_hashes.empty());
    CompositorCache other;
    EXPECT_EQ(image, *compose_with(other, reference));
  }
}

// A layer of raster pixels alone is drawn from its tiles: the composite is
// the one its layer image gives (the same layer holding a stroke that paints
// nothing on the canvas), whole and after edits of a few tiles, and no image
// of it is kept.
TEST_F(CompositorTest, ALayerOfPixelsAloneKeepsNoImageAndComposesAsItsImageWould) {
  // Straddling tile edges, partly off the page, half transparent.
  const auto photo = [](uint64_t id, BlendMode blend, float opacity) {
    Layer layer;
    layer.blend = blend;
    layer.opacity = opacity;
    for (int y = -20; y < 300; y += 3) {
      for (int x = 200; x < 560; x += 2) {
        layer.raster.set_pixel(x, y, pack_rgba(uint8_t(x * 7 + id), uint8_t(y * 5), uint8_t(x ^ y),
                                               uint8_t(40 + (x + y + id * 30) % 216)));
      }
    }
    return layer;
  };
  const auto with_images = [](Document doc) {
    for (Layer& layer : doc.layers) {
      if (!layer.adjustment) layer.strokes = off_canvas_stroke_layer().strokes;
    }
    return doc;
  };
  Layer levels;
  levels.adjustment = Adjustment::Curves{255, 128, 0};
  Layer blur;
  blur.adjustment = Adjustment::GaussianBlur{3.0f};
  struct Case {
    const char* name;
    std::vector<Layer> layers;
  };
  const std::vector<Case> cases = {
      {"normal and multiply at 60 %",
       {photo(1, BlendMode::Normal, 1.0f), photo(2, BlendMode::Multiply, 0.6f)}},
      {"screen and overlay around adjustments",
       {photo(1, BlendMode::Screen, 1.0f), levels, photo(2, BlendMode::Overlay, 0.8f), blur,
        photo(3, BlendMode::Difference, 1.0f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = document_of(520, 290, c.layers);
    CompositorCache tiles;
    EXPECT_EQ(*compose_with(tiles, doc), fresh(with_images(doc)));
    for (const Layer& layer : doc.layers) {
      if (layer.adjustment) continue;
      EXPECT_TRUE(tiles.layer_images.at(layer.id).image.pixels.empty());
      EXPECT_EQ(tiles.raster_stamps.at(layer.id).tile_hashes.size(), layer.raster.tile_count());
    }
    // A dab on a tile edge, a tile rewritten, a tile dropped, then the
    // opacity: each recomposed in part from the kept stamps.
    Layer& top = doc.layers.back();
    top.raster.set_pixel(256, 255, pack_rgba(1, 2, 3, 200));
    EXPECT_EQ(*compose_with(tiles, doc), fresh(with_images(doc))) << "dab";
    paint_rect(doc.layers.front().raster, 256, 0, 512, 256, Rgba{9, 8, 7, 100});
    EXPECT_EQ(*compose_with(tiles, doc), fresh(with_images(doc))) << "tile rewritten";
    top.raster.remove_tile({1, 1});
    EXPECT_EQ(*compose_with(tiles, doc), fresh(with_images(doc))) << "tile dropped";
    top.opacity = 0.3f;
    EXPECT_EQ(*compose_with(tiles, doc), fresh(with_images(doc))) << "opacity";
  }
}

TEST_F(CompositorTest, TheWorkingSetIsWhatAFreshCacheHolds) {
  Layer strokes = off_canvas_stroke_layer();
  strokes.strokes[0].points = {{{2, 2}, 4}, {{60, 40}, 4}};
  Layer fill;
  fill.fill = LayerFill{LayerFill::Solid{Rgba{1, 2, 3, 255}}};
  Layer hidden = raster_layer(0, 0, 8, 8, kRed);
  hidden.visible = false;
  Layer masked = raster_layer(0, 0, 8, 8, kRed);
  masked.mask = Raster{};
  struct Case {
    const char* name;
    std::vector<Layer> layers;
    uint64_t images;  // of the document size, the composite included
  };
  const std::vector<Case> cases = {
      {"eight empty layers, one at 50 %", std::vector<Layer>(8), 1},
      {"raster pixels alone: drawn from the tiles", {raster_layer(0, 0, 8, 8, kRed)}, 1},
      {"masked raster: its layer image alone", {masked}, 2},
      {"raster under a clipped one: only the clipped one from the tiles",
       {raster_layer(0, 0, 8, 8, kRed), clipped(raster_layer(2, 2, 6, 6, kBlue)),
        raster_layer(1, 1, 3, 3, kBlue)},
       3},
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
  EXPECT_EQ(compose_working_set_bytes(stored), 1u * 400);
  stored.layers[0].mask = Raster{};
  EXPECT_EQ(compose_working_set_bytes(stored), 2u * 400);
  // Each animation frame is composed alone: the widest stack counts.
  Layer masked_small = raster_layer(0, 0, 2, 2, kRed);
  masked_small.mask = Raster{};
  stored.frames = {AnimationFrame{std::vector<Layer>(2, masked_small)}, AnimationFrame{}};
  EXPECT_EQ(compose_working_set_bytes(stored), 3u * 400);
  // Past any memory: saturates instead of wrapping (five images of the
  // widest page are past the limit).
  stored.frames[0].layers.resize(4, masked_small);
  stored.size = {kMaxCompositeWidth, kMaxCompositeWidth};
  EXPECT_EQ(compose_working_set_bytes(stored), uint64_t{1} << 62);
}

}  // namespace
}  // namespace morv
