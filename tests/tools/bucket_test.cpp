/*
 * Checks which stroke colour a point picks out of stacked layers. The tests build layers by hand
 * from one-point strokes and pass them to pick_stroke_color_at, which gives an Rgb without alpha,
 * or nullopt when nothing counts. The first test keeps changing the same layers, so its later
 * expectations rest on the earlier changes.
 */
#include "tools/bucket.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

Stroke dot(Vec2 at, Rgba color, StrokeTool tool = StrokeTool::Brush) {
  return Stroke{.points = {{at, 10}}, .color = color, .tool = tool};
}

TEST(PickStrokeColor, TopmostVisibleBrushStrokeWins) {
  std::vector<Layer> layers;
  layers.emplace_back("bottom", 1);
  layers.emplace_back("top", 2);
  layers[0].strokes.push_back(dot({50, 50}, {1, 2, 3, 255}));
  layers[1].strokes.push_back(dot({50, 50}, {4, 5, 6, 40}));
  layers[1].strokes.push_back(dot({50, 50}, {7, 8, 9, 255}));
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{7, 8, 9})) << "the list's last stroke";

  layers[1].strokes.push_back(dot({50, 50}, {0, 0, 0, 255}, StrokeTool::Eraser));
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{7, 8, 9})) << "eraser strokes never count";

  layers[1].strokes[1].z = -5;  // list order decides, not z
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{7, 8, 9}));

  layers[1].visible = false;
  layers[1].locked = true;
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{1, 2, 3})) << "hidden layers are skipped";
  // (70, 50) is 20 units from the dots' centre and misses, while (52, 50), 2 units away, hits.
  EXPECT_EQ(pick_stroke_color_at(layers, {70, 50}), std::nullopt);
}

TEST(PickStrokeColor, TextsImagesAndEraserStrokesGiveNothing) {
  std::vector<Layer> layers;
  layers.emplace_back("L", 1);
  layers[0].texts.push_back(TextItem{.id = 1, .pos = {0, 0}, .text = "abc", .size = 40});
  layers[0].images.push_back(ImageItem{.id = 2, .pos = {0, 0}, .size = {100, 100}});
  // The tested point is this stroke's centre and lies inside the image, so nullopt can't come from
  // a miss.
  layers[0].strokes.push_back(dot({20, 20}, {9, 9, 9, 255}, StrokeTool::Eraser));
  EXPECT_EQ(pick_stroke_color_at(layers, {20, 20}), std::nullopt);
}

}  // namespace
}  // namespace morv
