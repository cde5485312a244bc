/*
 * Applies move, scale, rotate and shear to chosen elements of a layer, and translate_layers to
 * whole layers with their pixels and masks. The element calls take the layer list, a layer id and
 * a selection with separate id lists for strokes, texts and images, and change the layers in
 * place. Several tests chain calls on the same layers, so later expected values build on earlier
 * results.
 */
#include "editing/element_transforms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace morv {
namespace {

Stroke stroke_at(uint64_t id, std::vector<Vec2> points, float width) {
  Stroke s{.id = id, .base_width = width};
  for (Vec2 p : points) s.points.push_back({p, width});
  return s;
}

// The layer's id is 3, the number the calls below pass to reach it.
std::vector<Layer> one_layer() {
  std::vector<Layer> layers;
  layers.emplace_back("L", 3);
  return layers;
}

TEST(ElementTransforms, ScaleWidthsTextSizesAndImages) {
  struct Case {
    float sx, sy, width_factor;
  };
  // The width factors agree with sqrt(sx * sy): 2 and 0.5 give 1, 3 and 3 give 3. For 0.001 the
  // factor stops at 0.01, while the positions still scale by the full 0.001.
  for (const Case& c : {Case{2, 0.5f, 1}, Case{3, 3, 3}, Case{0.001f, 0.001f, 0.01f}}) {
    SCOPED_TRACE(c.sx);
    auto layers = one_layer();
    layers[0].strokes.push_back(stroke_at(1, {{10, 10}}, 4));
    scale_elements(layers, 3, {.strokes = {1}}, {0, 0}, c.sx, c.sy);
    EXPECT_FLOAT_EQ(layers[0].strokes[0].points[0].width, 4 * c.width_factor);
    EXPECT_FLOAT_EQ(layers[0].strokes[0].base_width, 4 * c.width_factor);
    EXPECT_FLOAT_EQ(layers[0].strokes[0].points[0].pos.x, 10 * c.sx);
  }

  auto layers = one_layer();
  layers[0].texts.push_back(TextItem{.id = 2, .size = 10});
  layers[0].texts.push_back(TextItem{.id = 4, .size = std::nanf("")});
  scale_elements(layers, 3, {.texts = {2, 4}}, {0, 0}, 0.2f, 0.2f);
  EXPECT_EQ(layers[0].texts[0].size, 4.0f);
  EXPECT_EQ(layers[0].texts[1].size, 4.0f) << "a NaN size becomes the minimum";
  // Scaling starts from the stored size, already raised to 4, so the result is 4 * 5 = 20; the
  // original 10 is not remembered.
  scale_elements(layers, 3, {.texts = {2}}, {0, 0}, 5, 5);
  EXPECT_EQ(layers[0].texts[0].size, 20.0f);

  layers[0].images.push_back(ImageItem{.id = 7, .pos = {200, 0}, .size = {100, 50}});
  scale_elements(layers, 3, {.images = {7}}, {0, 0}, -1, 1);
  // The position itself is multiplied, 200 * -1 = -200, and the size takes the factor without its
  // sign. The box therefore covers -200 to -100 and not the mirror image, -300 to -200.
  EXPECT_EQ(layers[0].images[0].pos, (Vec2{-200, 0}));
  EXPECT_EQ(layers[0].images[0].size, (Vec2{100, 50})) << "never mirrored";
  scale_elements(layers, 3, {.images = {7}}, {0, 0}, 0.01f, 0.01f);
  // 100 * 0.01 = 1 and 50 * 0.01 = 0.5, and each side is raised to the minimum of 4 on its own.
  EXPECT_EQ(layers[0].images[0].size, (Vec2{4, 4}));
}

TEST(ElementTransforms, RotateAndShear) {
  auto layers = one_layer();
  layers[0].images.push_back(ImageItem{.id = 7, .pos = {10, 20}, .size = {100, 50}, .rot = 0.25f});
  layers[0].texts.push_back(TextItem{.id = 2, .pos = {10, 0}});
  const float half_pi = std::numbers::pi_v<float> / 2;
  // The pivot is the image's centre, 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45, so the position must
  // stay and only rot grows. A text turns about its position instead, which moves from (10, 0) to
  // (0, 10).
  rotate_elements(layers, 3, {.images = {7}}, {60, 45}, half_pi);
  EXPECT_EQ(layers[0].images[0].pos, (Vec2{10, 20}));
  EXPECT_FLOAT_EQ(layers[0].images[0].rot, 0.25f + half_pi);
  rotate_elements(layers, 3, {.texts = {2}}, {0, 0}, half_pi);
  EXPECT_NEAR(layers[0].texts[0].pos.x, 0.0f, 1e-5);
  EXPECT_NEAR(layers[0].texts[0].pos.y, 10.0f, 1e-5);
  EXPECT_FLOAT_EQ(layers[0].texts[0].rot, half_pi);

  layers[0].strokes.push_back(stroke_at(1, {{0, 10}, {10, 0}}, 2));
  shear_elements(layers, 3, {.strokes = {1}}, {0, 0}, 0.5f, 0);
  // x gains 0.5 * y, so (0, 10) moves to (5, 10), while the point at y = 0 stays.
  EXPECT_EQ(layers[0].strokes[0].points[0].pos, (Vec2{5, 10}));
  EXPECT_EQ(layers[0].strokes[0].points[1].pos, (Vec2{10, 0}));
}

TEST(ElementTransforms, UnknownLayerAndWrongKindChangeNothing) {
  auto layers = one_layer();
  layers[0].strokes.push_back(stroke_at(1, {{1, 1}}, 2));
  layers[0].texts.push_back(TextItem{.id = 2, .pos = {5, 5}});
  const auto before = layers;
  move_elements(layers, 99, {.strokes = {1}, .texts = {2}}, {3, 3});
  // Both ids exist in the layer but under the other kind, so an id must be looked up only among
  // elements of its own list.
  move_elements(layers, 3, {.strokes = {2}, .texts = {1}}, {3, 3});
  EXPECT_EQ(layers, before);
}

TEST(ElementTransforms, PenAnchorsAndGradientEndsFollowThePoints) {
  auto layers = one_layer();
  Stroke s = stroke_at(1, {{0, 0}, {10, 0}}, 2);
  s.fill = true;
  // Handles are absolute positions and not offsets from their anchor, so a move must shift them
  // too.
  s.anchors = PenPath{{Anchor{{0, 0}, {-1, -1}, {1, 1}}, Anchor{{10, 0}, {9, 1}, {11, -1}}}, false};
  s.gradient = Gradient{GradientKind::Linear, {0, 0}, {10, 0}, {}};
  layers[0].strokes.push_back(s);

  move_elements(layers, 3, {.strokes = {1}}, {3, 4});
  scale_elements(layers, 3, {.strokes = {1}}, {0, 0}, 2, 2);
  const Stroke& got = layers[0].strokes[0];
  EXPECT_EQ(got.points[1].pos, (Vec2{26, 8}));
  const Anchor& a = got.anchors->anchors[0];
  EXPECT_EQ(a.pos, (Vec2{6, 8}));
  // Move, then scale: (-1 + 3) * 2 = 4 and (-1 + 4) * 2 = 6. The other order would give 1 and 2.
  EXPECT_EQ(a.h_in, (Vec2{4, 6}));
  EXPECT_EQ(a.h_out, (Vec2{8, 10}));
  EXPECT_EQ(got.anchors->anchors[1].h_out, (Vec2{28, 6}));
  EXPECT_EQ(got.gradient->from, (Vec2{6, 8}));
  EXPECT_EQ(got.gradient->to, (Vec2{26, 8}));
}

TEST(ElementTransforms, TranslateLayersMovesElementsExactlyAndPixelsRounded) {
  auto layers = one_layer();
  Stroke s = stroke_at(1, {{1, 1}}, 2);
  s.anchors = PenPath{{Anchor{{1, 1}, {1, 1}, {1, 1}}}, false};
  s.gradient = Gradient{GradientKind::Radial, {0, 0}, {5, 5}, {}};
  layers[0].strokes.push_back(s);
  layers[0].images.push_back(ImageItem{.id = 7, .pos = {0, 0}});
  layers[0].raster.set_pixel(0, 10, 0xff0000ffu);
  layers[0].mask = Raster();
  layers[0].mask->set_pixel(5, 5, pack_rgba(255, 255, 255, 200));

  translate_layers(layers, 10.4f, -3.5f);
  EXPECT_EQ(layers[0].strokes[0].points[0].pos, (Vec2{1 + 10.4f, 1 - 3.5f}));
  EXPECT_EQ(layers[0].strokes[0].anchors->anchors[0].h_in, (Vec2{1 + 10.4f, 1 - 3.5f}));
  EXPECT_EQ(layers[0].strokes[0].gradient->to, (Vec2{5 + 10.4f, 5 - 3.5f}));
  EXPECT_EQ(layers[0].images[0].pos, (Vec2{10.4f, -3.5f}));
  // Pixels shift by whole steps: 10.4 rounds to 10 and -3.5 to -4, so (0, 10) lands on (10, 6).
  // The mask takes the same step, from (5, 5) to (15, 1).
  EXPECT_EQ(layers[0].raster.get_pixel(10, 6), 0xff0000ffu);
  EXPECT_EQ(layers[0].raster.tile_count(), 1u);
  EXPECT_EQ(layers[0].mask->get_pixel(15, 1), pack_rgba(255, 255, 255, 200));
  EXPECT_EQ(layers[0].mask->get_pixel(5, 5), 0u);

  // A NaN offset moves pixels by nothing; across a tile edge tiles are re-cut.
  translate_layers(layers, std::nanf(""), -7.0f);
  // x stays at 10 and y becomes 6 - 7 = -1, which lies in tile row -1. The count of 1 below shows
  // that the emptied tile is not kept.
  EXPECT_EQ(layers[0].raster.get_pixel(10, -1), 0xff0000ffu);
  EXPECT_NE(layers[0].raster.find_tile({0, -1}), nullptr);
  EXPECT_EQ(layers[0].raster.tile_count(), 1u);

  std::vector<Layer> none;
  translate_layers(none, 5, 5);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace morv
