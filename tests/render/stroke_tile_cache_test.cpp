// The tiles kept of a layer's committed strokes: composites made with them
// equal those of a fresh cache through every kind of edit, a stroke on top
// starts from them, and they stay within their budget.
#include <gtest/gtest.h>

#include <functional>

#include "compositor_fixture.hpp"
#include "render/compositor.hpp"
#include "render/stroke_tile_cache.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::paint_rect;
using test::raster_layer;

// A stroke crossing tile edges from (x, y), `n` points 30 px apart.
Stroke zigzag(uint64_t id, float x, float y, int n, Rgba color, double z) {
  Stroke s{.id = id, .color = color, .z = z};
  for (int k = 0; k < n; ++k) {
    s.points.push_back({{x + 30.0f * float(k), y + (k % 2 == 0 ? 0.0f : 40.0f)}, 6.0f + float(k % 3)});
  }
  return s;
}

// A raster under part of the page, a mask over part of it, an image item
// in the middle of the painting order and strokes on both sides of it.
Document painted_document() {
  Layer layer = raster_layer(100, 80, 420, 300, Rgba{40, 160, 90, 200});
  layer.id = 2;
  Raster mask;
  paint_rect(mask, 0, 0, 350, 520, Rgba{128, 0, 0, 255});
  layer.mask = std::move(mask);
  ImageItem image{.id = 50, .pos = {240, 200}, .size = {60, 40}, .z = 5};
  image.pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 200));
  layer.images = {image};
  for (uint64_t i = 0; i < 8; ++i) {
    const float f = float(i);
    layer.strokes.push_back(zigzag(100 + i, 60 + 40 * f, 120 + 25 * f, 12,
                                   Rgba{uint8_t(30 * i), 80, 220, uint8_t(i % 2 ? 140 : 255)},
                                   i < 4 ? double(i) : double(i) + 6));
  }
  return document_of(700, 520, {raster_layer(0, 0, 700, 520, Rgba{250, 240, 220, 255}), layer});
}

TEST_F(CompositorTest, KeptStrokeTilesGiveTheBytesOfAFreshCache) {
  Document doc = painted_document();
  Layer& layer = doc.layers[1];
  const Stroke top = zigzag(200, 120, 150, 14, Rgba{200, 20, 40, 255}, 20);
  struct Case {
    const char* name;
    std::function<void(Layer&)> edit;
  };
  const Case cases[] = {
      {"add on top", [&](Layer& l) { l.strokes.push_back(top); }},
      {"add another over it",
       [](Layer& l) { l.strokes.push_back(zigzag(201, 150, 170, 10, {10, 10, 10, 120}, 21)); }},
      {"undo the last", [](Layer& l) { l.strokes.pop_back(); }},
      {"redo it",
       [](Layer& l) { l.strokes.push_back(zigzag(201, 150, 170, 10, {10, 10, 10, 120}, 21)); }},
      {"move one beneath",
       [](Layer& l) {
         for (StrokePoint& p : l.strokes[2].points) p.pos = p.pos + Vec2{35, -20};
       }},
      {"restyle one beneath", [](Layer& l) { l.strokes[1].color = {255, 255, 0, 90}; }},
      {"delete one beneath", [](Layer& l) { l.strokes.erase(l.strokes.begin()); }},
      {"reorder the top one to the bottom", [](Layer& l) { l.strokes.back().z = -1; }},
      {"add under the image",
       [](Layer& l) { l.strokes.push_back(zigzag(202, 200, 190, 6, {0, 200, 0, 255}, 4.5)); }},
      {"paint the raster beneath", [](Layer& l) { paint_rect(l.raster, 250, 100, 330, 260, {0, 0, 0, 255}); }},
      {"edit the mask", [](Layer& l) { paint_rect(*l.mask, 200, 100, 300, 400, {20, 0, 0, 255}); }},
      {"hide the layer", [](Layer& l) { l.visible = false; }},
      {"show it again", [](Layer& l) { l.visible = true; }},
      {"add on top once more",
       [](Layer& l) { l.strokes.push_back(zigzag(203, 90, 100, 16, {90, 0, 90, 255}, 30)); }},
  };
  compose(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit(layer);
    EXPECT_EQ(*compose(doc), fresh(doc));
  }
}

TEST_F(CompositorTest, AStrokeOnTopStartsFromTheKeptTiles) {
  Document doc = document_of(600, 400, {Layer{}});
  Layer& layer = doc.layers[0];
  for (uint64_t i = 0; i < 5; ++i) {
    layer.strokes.push_back(zigzag(10 + i, 20, 30 + 20 * float(i), 15, {0, 0, 255, 255}, 0));
  }
  compose(doc);
  layer.strokes.push_back(zigzag(20, 40, 60, 12, {255, 0, 0, 255}, 0));
  compose(doc);
  // Marks what the kept tiles hold: only a repaint that starts from them
  // brings the mark back into the layer image.
  StrokeTileCache& tiles = cache.layer_images.at(1).stroke_tiles;
  ASSERT_FALSE(tiles.tiles.empty());
  constexpr uint32_t kMark = 0x01020304u;
  for (auto& [key, tile] : tiles.tiles) tile.pixels[0] = kMark;
  layer.strokes.push_back(zigzag(21, 50, 70, 12, {0, 255, 0, 255}, 0));
  compose(doc);
  const PremulImage& image = cache.layer_images.at(1).image;
  for (const auto& [key, tile] : tiles.tiles) {
    SCOPED_TRACE(testing::Message() << key.tx << "," << key.ty);
    const size_t corner = size_t(key.ty * kTileSize) * image.width + size_t(key.tx * kTileSize);
    EXPECT_EQ(image.pixels[corner], kMark);
  }
}

TEST_F(CompositorTest, KeptStrokeTilesStayWithinTheirBudget) {
  Document doc = painted_document();
  cache.stroke_tile_budget = 2 * kTileBytes;
  compose(doc);
  for (uint64_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    doc.layers[1].strokes.push_back(
        zigzag(300 + i, 30 + 60 * float(i), 40 + 70 * float(i), 18, {255, 0, 0, 160}, 40));
    EXPECT_EQ(*compose(doc), fresh(doc));
    EXPECT_LE(stroke_tile_bytes(cache.layer_images.at(2).stroke_tiles), cache.stroke_tile_budget);
  }
}

}  // namespace
}  // namespace morv
