/*
 * Checks the helpers behind colour picking and filling: finding the stroke colour under a point,
 * growing a region over an RGBA buffer, listing tile changes, and blurring a selection mask. The
 * pixel helpers take flat byte buffers with their dimensions, and a buffer of the wrong length
 * yields an all-zero mask. The tile tests pair the tiles saved before an operation with those the
 * layer holds afterwards, a null tile standing for one that is absent.
 */
#include "editing/bucket.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

// The tests rely on a dot being hit 2 away from its centre and missed 20 away.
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

  // Index 1 is the (7, 8, 9) stroke. Lowering its z below that of the others must not let the
  // stroke before it win.
  layers[1].strokes[1].z = -5;  // list order decides, not z
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{7, 8, 9}));

  layers[1].visible = false;
  layers[1].locked = true;
  EXPECT_EQ(pick_stroke_color_at(layers, {52, 50}), (Rgb{1, 2, 3})) << "hidden layers are skipped";
  EXPECT_EQ(pick_stroke_color_at(layers, {70, 50}), std::nullopt);
}

TEST(PickStrokeColor, TextsImagesAndEraserStrokesGiveNothing) {
  std::vector<Layer> layers;
  layers.emplace_back("L", 1);
  layers[0].texts.push_back(TextItem{.id = 1, .pos = {0, 0}, .text = "abc", .size = 40});
  layers[0].images.push_back(ImageItem{.id = 2, .pos = {0, 0}, .size = {100, 100}});
  layers[0].strokes.push_back(dot({20, 20}, {9, 9, 9, 255}, StrokeTool::Eraser));
  EXPECT_EQ(pick_stroke_color_at(layers, {20, 20}), std::nullopt);
}

using Bytes = std::vector<uint8_t>;

// Lays the colours out as four bytes per pixel in row order, without padding.
Bytes pixels_of(std::initializer_list<Rgba> colours) {
  Bytes px;
  for (const Rgba& c : colours) px.insert(px.end(), c.begin(), c.end());
  return px;
}

TEST(FloodFill, RegionAndTolerance) {
  const Rgba k{0, 0, 0, 255}, w{255, 255, 255, 255};
  // Equal colours touch only at corners here, so a fill that steps to the four side neighbours
  // stays on its seed.
  const Bytes checker = pixels_of({k, w, k, w, k, w, k, w, k});
  EXPECT_EQ(flood_fill_mask(checker, 3, 3, 0, 0, 0), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}))
      << "no diagonal step";
  EXPECT_EQ(flood_fill_mask(checker, 3, 3, 3, 0, 0), Bytes(9, 0)) << "seed outside";
  Bytes short_px = checker;
  short_px.pop_back();
  // Tolerance 255 would accept each pixel, so the zeros can only come from the length check.
  EXPECT_EQ(flood_fill_mask(short_px, 3, 3, 0, 0, 255), Bytes(9, 0)) << "buffer one byte short";

  // Each channel compared with the seed's on its own.
  const Bytes near = pixels_of({{0, 0, 0, 255}, {36, 36, 36, 255}, {37, 0, 0, 255}});
  // The limit is inclusive and applies per channel: three differences of 36 pass, while a single
  // 37 fails.
  EXPECT_EQ(flood_fill_mask(near, 3, 1, 0, 0, 36), (Bytes{1, 1, 0}));
  // Transparent pixels of another alpha bound the region too.
  const Bytes clear = pixels_of({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}});
  // The last pixel equals the seed but lies behind the opaque one, so the fill can't reach it.
  EXPECT_EQ(flood_fill_mask(clear, 4, 1, 0, 0, 36), (Bytes{1, 1, 0, 0}));
}

TEST(FillTileChanges, BeforeAsSavedAfterAsNow) {
  Layer layer("paint", 1);
  layer.raster.set_pixel(5, 5, pack_rgba(1, 2, 3, 255));        // tile (0, 0), saved
  // Taken between the two writes, this handle stands for the tile as it was before pixel (6, 5)
  // changed.
  const SharedTile saved = layer.raster.shared_tile({0, 0});
  layer.raster.set_pixel(6, 5, pack_rgba(9, 9, 9, 255));        // written by the fill
  layer.raster.set_pixel(300, 5, pack_rgba(9, 9, 9, 255));      // tile (1, 0), created
  // The three entries cover a tile that was changed, one that didn't exist before, and one that
  // was saved but is no longer in the layer.
  const SavedTiles before{{{0, 0}, saved}, {{1, 0}, nullptr}, {{2, 0}, saved}};
  const std::vector<TileChange> fill = collect_fill_tile_changes(before, layer);
  ASSERT_EQ(fill.size(), 3u);
  EXPECT_EQ(fill[0].before, saved);
  ASSERT_TRUE(fill[0].after);
  EXPECT_EQ(fill[0].after->bytes, layer.raster.find_tile({0, 0})->bytes);
  EXPECT_EQ(fill[1].before, nullptr) << "created by the fill";
  ASSERT_TRUE(fill[1].after);
  EXPECT_EQ(fill[2].after, nullptr) << "gone from the layer";

  // The cutout reads the mask; without one every after is absent.
  for (const TileChange& c : collect_cutout_tile_changes(before, layer)) EXPECT_EQ(c.after, nullptr);
  layer.mask = Raster();
  // The mask gets tile (0, 0) alone, so tile (1, 0) must come back absent although the raster has
  // it.
  layer.mask->set_pixel(1, 1, pack_rgba(128, 128, 128, 255));
  const std::vector<TileChange> cut = collect_cutout_tile_changes(before, layer);
  ASSERT_TRUE(cut[0].after);
  EXPECT_EQ(cut[0].after->bytes, layer.mask->find_tile({0, 0})->bytes);
  EXPECT_EQ(cut[1].after, nullptr);
}

// Radius 1 averages three pixels, so a lone 255 spreads as 85. The last flag selects the
// direction: true runs along rows, false along columns. Radius 0 copies the input and a negative
// radius gives zeros. With radius 1 << 30 the full window width would overflow a 32-bit int, yet
// the result must be 255 / 5 = 51, the mean of the pixels inside the row.
TEST(SelectionMaskBlur, Passes) {
  const Bytes row = {0, 0, 255, 0, 0};
  EXPECT_EQ(box_blur_selection_mask_pass(5, 1, 1, row, true), (Bytes{0, 85, 85, 85, 0}));
  EXPECT_EQ(box_blur_selection_mask_pass(1, 5, 1, row, false), (Bytes{0, 85, 85, 85, 0}));
  EXPECT_EQ(box_blur_selection_mask_pass(5, 1, -1, row, true), Bytes(5, 0));
  EXPECT_EQ(box_blur_selection_mask_pass(5, 1, 0, row, true), row);
  EXPECT_EQ(box_blur_selection_mask_pass(5, 1, 1, Bytes(4, 9), true), Bytes(5, 0));
  // A radius far past the row averages the whole row.
  EXPECT_EQ(box_blur_selection_mask_pass(5, 1, 1 << 30, row, true), Bytes(5, 51));
}

}  // namespace
}  // namespace morv
