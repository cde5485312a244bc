#include "render/compositor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "compositor_fixture.hpp"
#include "render/vector_paint.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::paint_rect;
using test::pixel_at;
using test::raster_layer;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

TEST_F(CompositorTest, RefusedSizesGiveNothingAndLeaveTheCache) {
  Document doc = document_of(64, 64, {raster_layer(0, 0, 8, 8, kRed)});
  ASSERT_TRUE(compose(doc));
  const uint64_t renders = cache.layer_renders;
  for (Size2u size : {Size2u{0, 64}, Size2u{64, 0}, Size2u{536870912, 1}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    doc.size = size;
    EXPECT_FALSE(compose_document(cache, text.context(), doc, std::nullopt, std::nullopt));
    EXPECT_EQ(cache.layer_images.size(), 1u);
    EXPECT_EQ(cache.raster_stamps.size(), 1u);
    EXPECT_EQ(cache.layer_renders, renders);
  }
}

TEST_F(CompositorTest, WithoutLayersTheImageIsTransparentOrTheBackground) {
  const Document doc = document_of(5, 3, {});
  const PremulImage clear = *compose(doc);
  EXPECT_EQ(clear, PremulImage(5, 3));
  const PremulImage page = *compose(doc, std::nullopt, Rgb{10, 20, 30});
  for (uint32_t p : page.pixels) EXPECT_EQ(p, pack_rgba(10, 20, 30, 255));
}

TEST_F(CompositorTest, UnchangedDocumentsRenderEachLayerOnceAndGiveTheSameBytes) {
  Layer strokes;
  strokes.strokes.push_back(Stroke{.id = 5, .points = {{{2, 2}, 4}, {{30, 20}, 4}}});
  const Document doc = document_of(32, 32, {raster_layer(0, 0, 16, 16, kRed), strokes});
  const PremulImage first = *compose(doc);
  EXPECT_EQ(cache.layer_renders, 2u);
  const auto second = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  EXPECT_EQ(cache.layer_renders, 2u);
  EXPECT_EQ(*second->image, first);
  EXPECT_TRUE(second->changed.empty());
}

// Past a few dozen elements a layer is drawn in bands of rows side by side:
// strokes, filled outlines, a gradient and a picture laid across the bands'
// edges, overlapping in translucent colours so that their order shows.
TEST_F(CompositorTest, ALayerOfManyElementsGivesTheBytesOfOneWholeDraw) {
  Layer layer;
  layer.id = 1;
  for (uint64_t i = 0; i < 90; ++i) {
    const float x = float(i * 23 % 280), y = float(100 + i * 41 % 300);
    Stroke s{.id = 10 + i,
             .points = {{{x, y}, 3}, {{x + 30, y + 40}, 9}, {{x + 5, y + 70}, 5}},
             .color = Rgba{uint8_t(i * 9), 60, uint8_t(255 - i), 150},
             .base_width = 6,
             .fill = i % 5 == 0,
             .z = double(i)};
    if (i % 15 == 0) s.gradient = Gradient{GradientKind::Linear, {x, y}, {x + 30, y + 70},
                                           {{0, kRed}, {1, kBlue}}};
    layer.strokes.push_back(s);
  }
  ImageItem picture{.id = 200, .pos = {40, 110}, .size = {90, 170}, .z = 45.5};
  picture.pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 120));
  layer.images = {picture};
  const Document doc = document_of(320, 420, {layer});
  ASSERT_TRUE(compose(doc));

  PremulImage whole(320, 420);
  std::optional<FontAtlasSnapshot> atlas;
  draw_layer_elements(whole, doc.layers[0], text.context(), std::nullopt, atlas, whole.bounds());
  EXPECT_EQ(cache.layer_images.at(1).image, whole);
}

TEST_F(CompositorTest, HiddenAndClearLayersAddNothingAndLoseTheirEntries) {
  Layer a = raster_layer(0, 0, 8, 8, kRed);
  Layer b = raster_layer(0, 0, 8, 8, kBlue);
  Document doc = document_of(8, 8, {a, b});
  compose(doc);
  EXPECT_EQ(cache.layer_images.size(), 2u);
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "opacity 0");
    Document changed = doc;
    if (hide) {
      changed.layers[1].visible = false;
    } else {
      changed.layers[1].opacity = 0;
    }
    EXPECT_EQ(pixel_at(*compose(changed), 3, 3), kRed);
    EXPECT_FALSE(cache.layer_images.contains(2));
    EXPECT_FALSE(cache.raster_stamps.contains(2));
    compose(doc);
  }
  doc.layers[1].opacity = 1.5f;
  EXPECT_EQ(pixel_at(*compose(doc), 3, 3), kBlue);
}

TEST_F(CompositorTest, ClippedLayersFollowTheNearestUnclippedLayerBelow) {
  // Z: the right half; A: the left half; B, C: clipped, everywhere.
  Layer z = raster_layer(4, 0, 8, 8, Rgba{0, 255, 0, 255});
  Layer a = raster_layer(0, 0, 4, 8, Rgba{255, 255, 255, 128});
  Layer b = raster_layer(0, 0, 8, 8, kRed);
  b.clip = true;
  Layer c = raster_layer(0, 6, 8, 8, kBlue);
  c.clip = true;
  Document doc = document_of(8, 8, {z, a, b, c});

  PremulImage image = *compose(doc);
  // Inside A, B is cut to A's alpha (128, 0, 0, 128) and drawn over A
  // (128, 128, 128, 128), then C likewise over that; outside A nothing of
  // B or C.
  EXPECT_EQ(pixel_at(image, 1, 1), (Rgba{192, 64, 64, 192}));
  EXPECT_EQ(pixel_at(image, 1, 7), (Rgba{96, 32, 160, 224}));
  EXPECT_EQ(pixel_at(image, 6, 1), (Rgba{0, 255, 0, 255}));

  // A hidden or clear unclipped layer between A and B ends nothing.
  Document between = doc;
  between.layers.insert(between.layers.begin() + 2, raster_layer(0, 0, 8, 8, kBlue));
  between.layers[2].id = 9;
  for (bool hide : {true, false}) {
    between.layers[2].visible = !hide;
    between.layers[2].opacity = hide ? 1.0f : 0.0f;
    EXPECT_EQ(*compose(between), image);
  }

  doc.layers[1].visible = false;  // the group falls to Z
  image = *compose(doc);
  EXPECT_EQ(pixel_at(image, 1, 1), kClear);
  EXPECT_EQ(pixel_at(image, 6, 1), kRed);
  EXPECT_EQ(pixel_at(image, 6, 7), kBlue);

  doc.layers[0].opacity = 0;  // no base at all: drawn whole
  image = *compose(doc);
  EXPECT_EQ(pixel_at(image, 1, 1), kRed);
  EXPECT_EQ(pixel_at(image, 1, 7), kBlue);
}

// What lies under a layer drawn over it at full opacity, opaque all over a
// band of rows, cannot show there: the page is the one of the stack without
// it, to the byte, whatever lies below (a blend mode, a stroke) and with
// what is above (a clipped layer, an adjustment). Where the layer has a
// clear pixel, what lies below shows through.
TEST_F(CompositorTest, WhatAnOpaqueLayerCoversIsLeftOutToTheByte) {
  Layer below = raster_layer(0, 0, 300, 200, Rgba{10, 200, 30, 255});
  below.blend = BlendMode::Multiply;
  Layer stroke;
  stroke.strokes.push_back(Stroke{.id = 5, .points = {{{2, 2}, 9}, {{290, 190}, 9}}});
  Layer cover = raster_layer(0, 0, 300, 200, Rgba{200, 120, 40, 255});
  Layer clipped = raster_layer(0, 0, 300, 200, Rgba{0, 0, 255, 100});
  clipped.clip = true;
  Layer invert;
  invert.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  invert.opacity = 0.5f;
  std::vector<Layer> above = {clipped, invert};
  for (Layer& l : above) l.id = 10 + (&l - above.data());
  cover.id = 3;

  Document doc = document_of(300, 200, {below, stroke, cover, above[0], above[1]});
  Document uncovered = document_of(300, 200, {cover, above[0], above[1]});
  const PremulImage alone = fresh(uncovered);
  EXPECT_EQ(*compose(doc), alone);

  // A clear pixel in the third band of 64 rows.
  doc.layers[2].raster.set_pixel(150, 150, 0);
  const PremulImage holed = *compose(doc);
  uncovered.layers[0].raster.set_pixel(150, 150, 0);
  const PremulImage holed_alone = fresh(uncovered);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 300; ++x) {
      const size_t i = size_t{y} * 300 + x;
      if (x == 150 && y == 150) {
        EXPECT_NE(holed.pixels[i], holed_alone.pixels[i]) << "nothing shows through";
      } else {
        ASSERT_EQ(holed.pixels[i], alone.pixels[i]) << x << ", " << y;
      }
    }
  }
}

TEST_F(CompositorTest, AdjustmentLayersMixInStraightColourAndRespectTheirClip) {
  Layer base = raster_layer(0, 0, 4, 4, Rgba{200, 100, 0, 255});
  Layer grey;
  grey.adjustment = Adjustment::ChannelMixerBw{0.5f, 0.0f, 0.0f};  // (200, 100, 0) → 100 grey
  grey.opacity = 0.5f;
  Document doc = document_of(8, 4, {base, grey});
  EXPECT_EQ(pixel_at(*compose(doc), 1, 1), (Rgba{150, 100, 50, 255}));

  // Over a transparent area the adjustment sees (0, 0, 0, 0) and leaves it.
  doc.layers[1].adjustment = Adjustment::Levels{0, 10, 1.0f};
  EXPECT_EQ(pixel_at(*compose(doc), 6, 1), kClear);

  // Clipped to a base that covers only x < 2 (the raster of `base` is the
  // base layer here: a second unclipped layer below the adjustment).
  Layer left = raster_layer(0, 0, 2, 4, Rgba{0, 0, 0, 40});
  Layer invert;
  invert.adjustment = Adjustment::Curves{255, 128, 0};
  invert.clip = true;
  doc.layers = {base, left, invert};
  doc.layers[0].id = 1;
  doc.layers[1].id = 2;
  doc.layers[2].id = 3;
  const PremulImage clipped = *compose(doc);
  CompositorCache c;
  Document unclipped = doc;
  unclipped.layers.pop_back();
  const PremulImage below = *compose_with(c, unclipped);
  EXPECT_NE(pixel_at(clipped, 1, 1), pixel_at(below, 1, 1));
  EXPECT_EQ(pixel_at(clipped, 3, 1), pixel_at(below, 3, 1)) << "no base alpha: untouched";

  doc.layers[1].visible = false;  // no base: applies everywhere
  EXPECT_NE(pixel_at(*compose(doc), 3, 1), (Rgba{200, 100, 0, 255}));
}

// The mask scales the adjustment's opacity pixel by pixel; where the mask has
// no pixel the layer applies fully, and a mask painted after a composite
// changes the next one.
TEST_F(CompositorTest, AdjustmentLayerMaskScalesItsOpacityPerPixel) {
  Layer base = raster_layer(0, 0, 8, 2, Rgba{200, 100, 0, 255});
  base.id = 1;
  Layer grey;
  grey.id = 2;
  grey.adjustment = Adjustment::ChannelMixerBw{0.5f, 0.0f, 0.0f};  // (200, 100, 0) → 100 grey
  grey.opacity = 0.6f;
  Document doc = document_of(8, 2, {base, grey});
  const PremulImage unmasked = *compose(doc);

  doc.layers[1].mask = Raster();
  paint_rect(*doc.layers[1].mask, 0, 0, 8, 2, Rgba{0, 0, 0, 0});
  EXPECT_EQ(*compose(doc), unmasked) << "an empty mask changes nothing";

  const uint8_t strengths[] = {255, 200, 128, 77, 1, 0};
  for (int x = 0; x < 6; ++x)
    paint_rect(*doc.layers[1].mask, x, 0, x + 1, 1, Rgba{strengths[x], 9, 9, 255});
  const PremulImage masked = *compose(doc);
  const auto mixed = [](float after, float before, uint8_t m) {
    return static_cast<uint8_t>(std::lround((after - before) * 0.6f * float(m) / 255.0f + before));
  };
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    const uint8_t m = x < 6 ? strengths[x] : 255;  // no mask pixel: full strength
    EXPECT_EQ(pixel_at(masked, x, 0), (Rgba{mixed(100, 200, m), 100, mixed(100, 0, m), 255}));
    EXPECT_EQ(pixel_at(masked, x, 1), pixel_at(unmasked, x, 1));
  }
}

// Spatial kinds and presets run in the compositor: a blur above a stroke
// spreads its colour past the stroke's edge, and a huge stored radius acts as
// the largest one applied without changing the stored value.
TEST_F(CompositorTest, SpatialAndPresetAdjustmentLayersApply) {
  Layer paint;
  paint.strokes.push_back(Stroke{.id = 1,
                                 .points = {{{40, 10}, 20}, {{40, 70}, 20}},
                                 .color = {200, 30, 30, 255}});
  Layer blur;
  blur.adjustment = Adjustment::GaussianBlur{8};
  Document doc = document_of(80, 80, {paint, blur});
  const PremulImage blurred = *compose(doc, std::nullopt, Rgb{255, 255, 255});
  const Rgba beside = pixel_at(blurred, 54, 40);  // 4 px outside the stroke's edge
  EXPECT_NE(beside, (Rgba{255, 255, 255, 255}));
  EXPECT_NE(beside, (Rgba{200, 30, 30, 255}));

  doc.layers[1].adjustment = Adjustment::GaussianBlur{1e9f};
  const PremulImage huge = *compose(doc, std::nullopt, Rgb{255, 255, 255});
  doc.layers[1].adjustment = Adjustment::GaussianBlur{40};
  EXPECT_EQ(huge, *compose(doc, std::nullopt, Rgb{255, 255, 255}));

  doc.layers[1].adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  EXPECT_EQ(pixel_at(*compose(doc, std::nullopt, Rgb{255, 255, 255}), 40, 40),
            (Rgba{55, 225, 225, 255}));
}

TEST_F(CompositorTest, FillLayersShowOnlyTheirFill) {
  Layer fill = raster_layer(0, 0, 8, 8, kRed);
  fill.strokes.push_back(Stroke{.id = 3, .points = {{{0, 0}, 6}, {{8, 8}, 6}}});
  fill.fill = LayerFill::Solid{Rgba{200, 100, 50, 128}};
  Document doc = document_of(8, 8, {fill});
  const PremulImage image = *compose(doc);
  // ⌊(c / 255 · a / 255) · 255 + 0.5⌋.
  for (uint32_t p : image.pixels) EXPECT_EQ(p, pack_rgba(100, 50, 25, 128));

  // A radial fill of radius 0 has no shader: transparent, and its styles
  // still run over it (an outer stroke of nothing is nothing).
  doc.layers[0].fill =
      LayerFill::Radial{Gradient{GradientKind::Radial, {4, 4}, {4, 4}, {{0, kRed}, {1, kBlue}}}};
  doc.layers[0].styles = {LayerStyle::Stroke{kBlue, 2}};
  EXPECT_EQ(*compose(doc), PremulImage(8, 8));

  doc.layers[0].fill =
      LayerFill::Linear{Gradient{GradientKind::Linear, {0, 0}, {8, 0}, {{0, kRed}, {1, kBlue}}}};
  doc.layers[0].styles.clear();
  const PremulImage ramp = *compose(doc);
  EXPECT_GT(pixel_at(ramp, 0, 4)[0], 200);
  EXPECT_GT(pixel_at(ramp, 7, 4)[2], 200);
}

TEST_F(CompositorTest, ResizingRendersEveryLayerAgain) {
  Layer fill;
  fill.fill = LayerFill::Solid{kBlue};
  Document doc = document_of(8, 8, {raster_layer(0, 0, 2, 2, kRed), fill});
  compose(doc);
  EXPECT_EQ(cache.layer_renders, 2u);
  doc.size = {12, 10};
  const PremulImage image = *compose(doc);
  EXPECT_EQ(cache.layer_renders, 4u);
  EXPECT_EQ(pixel_at(image, 11, 9), kBlue);
  EXPECT_EQ(image, fresh(doc));
}

TEST_F(CompositorTest, ARemovedTileIsBlankedAsAWholeBlock) {
  Layer layer = raster_layer(250, 10, 262, 20, kRed);  // tiles (0, 0) and (1, 0)
  Document doc = document_of(300, 40, {layer});
  compose(doc);
  doc.layers[0].raster.remove_tile({0, 0});
  const PremulImage image = *compose(doc);
  EXPECT_EQ(pixel_at(image, 255, 15), kClear);
  EXPECT_EQ(pixel_at(image, 256, 15), kRed);
  EXPECT_EQ(image, fresh(doc));
}

// The layer image starts from the tiles premultiplied tile by tile on all
// cores: each pixel must be ⌊c · a / 255⌋ of the straight pixel, and the
// page outside any tile transparent, whatever the tile grid cuts.
TEST(RasterTiles, PremultipliedImagesAreThePixelByPixelFormula) {
  Raster raster;
  // Partly off the page on every side, with a tile missing inside, alpha
  // and colours running through every value.
  for (int y = -30; y < 560; ++y) {
    for (int x = -40; x < 700; x += 1 + (y & 1)) {
      raster.set_pixel(
          x, y, pack_rgba(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(x * 7 + y * 13)));
    }
  }
  raster.remove_tile({1, 1});
  const Size2u size{600, 530};
  const auto reference = [&](int x, int y) {
    const uint32_t p = raster.get_pixel(x, y), a = p >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) out |= ((p >> shift) & 255u) * a / 255u << shift;
    return out;
  };
  const PremulImage whole = premultiplied_raster(raster, size);
  ASSERT_EQ(whole.width, size.width);
  ASSERT_EQ(whole.height, size.height);
  for (int y = 0; y < int(size.height); ++y) {
    for (int x = 0; x < int(size.width); ++x) {
      ASSERT_EQ(whole.pixels[size_t(y) * size.width + size_t(x)], reference(x, y))
          << x << ", " << y;
    }
  }
  // Rectangles within a tile, across tile edges and past the page: written
  // inside (and inside the page) only.
  for (const PixelRect rect :
       {PixelRect{3, 4, 40, 9}, PixelRect{250, 200, 520, 300}, PixelRect{-10, 500, 900, 600}}) {
    SCOPED_TRACE(testing::Message() << rect.x0 << ", " << rect.y0);
    PremulImage image(size.width, size.height);
    std::fill(image.pixels.begin(), image.pixels.end(), 0x01020304u);
    write_raster_rect(image, raster, rect);
    for (int y = 0; y < int(size.height); ++y) {
      for (int x = 0; x < int(size.width); ++x) {
        const bool inside = x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1;
        ASSERT_EQ(image.pixels[size_t(y) * size.width + size_t(x)],
                  inside ? reference(x, y) : 0x01020304u)
            << x << ", " << y;
      }
    }
  }
}

TEST_F(CompositorTest, TheEditedTextIsLeftOutAndItsLayerRendersWhenEditingStartsAndEnds) {
  Layer layer;
  layer.texts.push_back(TextItem{.id = 7, .pos = {2, 2}, .text = "W", .size = 24});
  const Document doc = document_of(32, 32, {layer});
  const PremulImage shown = *compose(doc);
  EXPECT_NE(shown, PremulImage(32, 32));
  EXPECT_EQ(*compose(doc, 7), PremulImage(32, 32));
  EXPECT_EQ(cache.layer_renders, 2u);
  EXPECT_EQ(*compose(doc), shown);
  EXPECT_EQ(cache.layer_renders, 3u);
}

TEST_F(CompositorTest, BlendModesAndOpacityApplyToTheLayerImage) {
  Layer base = raster_layer(0, 0, 4, 4, Rgba{200, 100, 50, 255});
  Layer top = raster_layer(0, 0, 4, 4, Rgba{128, 128, 128, 255});
  top.blend = BlendMode::Multiply;
  Document doc = document_of(4, 4, {base, top});
  const Rgba multiplied = pixel_at(*compose(doc), 1, 1);
  EXPECT_NEAR(multiplied[0], 100, 1);
  EXPECT_NEAR(multiplied[1], 50, 1);
  doc.layers[1].opacity = 0.5f;
  EXPECT_NEAR(pixel_at(*compose(doc), 1, 1)[0], 150, 1);
}

TEST_F(CompositorTest, MasksAndStylesFinishTheLayerImage) {
  Layer layer = raster_layer(4, 4, 8, 8, Rgba{200, 100, 50, 255});
  layer.mask = Raster();
  paint_rect(*layer.mask, 4, 4, 6, 8, Rgba{128, 0, 0, 255});
  layer.styles = {LayerStyle::DropShadow{Rgba{0, 0, 0, 255}, {4, 4}, 0}};
  const PremulImage image = *compose(document_of(16, 16, {layer}));
  EXPECT_EQ(pixel_at(image, 4, 4), (Rgba{100, 50, 25, 128}));
  EXPECT_EQ(pixel_at(image, 7, 4), (Rgba{200, 100, 50, 255}));
  EXPECT_EQ(pixel_at(image, 11, 11), (Rgba{0, 0, 0, 255}));
}

TEST(Flatten, DividesInLinearLightAndKeepsOpaquePixels) {
  PremulImage image(4, 1);
  image.pixels = {pack_rgba(64, 32, 0, 128), pack_rgba(128, 128, 128, 128),
                  pack_rgba(12, 200, 255, 255), 0};
  const FlatImage flat = flatten_premultiplied(image);
  EXPECT_EQ(flat.bytes, (std::vector<uint8_t>{90, 47, 0, 128, 175, 175, 175, 128, 12, 200, 255, 255,
                                              0, 0, 0, 0}));
}

TEST(Flatten, TheTableGivesTheBytesOfThePerPixelFormula) {
  // Every (c, A) pair through the 32-bit float formula, powf per pixel.
  const auto decode = [](float x) {
    return x <= 10.0f ? x / 3294.6f : std::pow((x + 14.025f) / 269.025f, 2.4f);
  };
  const auto encode = [](float v) -> int {
    if (v <= 0.0f) return 0;
    if (v <= 0.0031308f) return int(std::floor(v * 3294.6f + 0.5f));
    if (v <= 1.0f)
      return std::clamp(int(std::floor(269.025f * std::pow(v, 0.41666666f) - 14.025f + 0.5f)), 0,
                        255);
    return 255;
  };
  PremulImage image(256, 256);
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c)
      image.pixels[a * 256 + c] = pack_rgba(uint8_t(c), 0, 0, uint8_t(a));
  }
  const FlatImage flat = flatten_premultiplied(image);
  for (uint32_t a = 0; a < 256; ++a) {
    const float alpha = float(a) / 255.0f;
    for (uint32_t c = 0; c < 256; ++c) {
      float v = decode(float(c));
      if (alpha != 0.0f) v /= alpha;
      ASSERT_EQ(flat.bytes[(a * 256 + c) * 4], encode(v)) << c << "," << a;
    }
  }
  for (uint32_t c = 0; c < 256; ++c) EXPECT_EQ(flat.bytes[(255 * 256 + c) * 4], c);
}

TEST_F(CompositorTest, FlatteningComposesOverTheBackground) {
  const Document doc = document_of(4, 2, {raster_layer(0, 0, 2, 2, Rgba{255, 0, 0, 128})});
  const std::optional<FlatImage> flat =
      flatten_document_rgba(cache, text.context(), doc, Rgb{0, 0, 255});
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->width, 4u);
  EXPECT_EQ(std::vector<uint8_t>(flat->bytes.begin() + 8, flat->bytes.begin() + 12),
            (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(flat->bytes[3], 255);
  EXPECT_FALSE(flatten_document_rgba(cache, text.context(), document_of(0, 2, {}), Rgb{}));
}

}  // namespace
}  // namespace morv
