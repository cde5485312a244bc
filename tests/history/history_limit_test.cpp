// The history's cost and its limit: what each step is counted as holding,
// and which steps go when the steps together pass the limit.
#include <gtest/gtest.h>

#include "history/edit_bytes.hpp"
#include "history/history.hpp"

namespace morv {
namespace {

Stroke line(uint64_t id, size_t points) {
  Stroke s{.id = id, .base_width = 2.0f};
  for (size_t i = 0; i < points; ++i) s.points.push_back({{float(i), 1.0f}, 2.0f});
  return s;
}

Document one_layer() {
  Document doc;
  doc.layers.emplace_back("L", 1);
  return doc;
}

SharedTile tile_of(uint8_t value) {
  auto tile = std::make_shared<Tile>();
  tile->bytes.fill(value);
  return tile;
}

PaintTiles paint(const Document& doc, TileKey key, SharedTile after) {
  return {PaintKind::PixelBrush, PaintTarget::Raster, 1,
          {{key, doc.layers[0].raster.shared_tile(key), std::move(after)}}};
}

// Five strokes of equal cost under a limit that holds three and a half.
TEST(HistoryLimit, TheOldestUndoStepsGoFirstThenTheRedoStepsFarthestAway) {
  Document doc = one_layer();
  History history;
  const uint64_t step = edit_bytes(AddStroke{1, line(1, 1000)}, HeldSide::Before);
  history.byte_limit = step * 7 / 2;
  for (uint64_t id = 1; id <= 5; ++id) history.push_edit(doc, AddStroke{1, line(id, 1000)});
  EXPECT_EQ(history.undo_list.size(), 3u);
  EXPECT_EQ(history.dropped_steps, 2u);
  EXPECT_LE(history.held_bytes(), history.byte_limit);
  ASSERT_EQ(doc.layers[0].strokes.size(), 5u) << "dropping steps never changes the document";
  while (!history.undo_list.empty()) history.undo(doc);
  ASSERT_EQ(doc.layers[0].strokes.size(), 2u) << "the dropped steps can no longer be undone";

  // Nothing left to undo: the redo steps farthest from the document go.
  history.byte_limit = step * 3 / 2;
  history.keep_within_limit();
  ASSERT_EQ(history.redo_list.size(), 1u);
  EXPECT_EQ(history.dropped_steps, 4u);
  history.redo(doc);
  ASSERT_EQ(doc.layers[0].strokes.size(), 3u);
  EXPECT_EQ(doc.layers[0].strokes.back().id, 3u) << "the next redo is kept";
}

// A tile painted twice exists three times: before both strokes, between
// them and after. The document holds one; the two steps hold the other two,
// whichever list they are on.
TEST(HistoryLimit, PixelStepsCountTheTilesOnlyTheHistoryHolds) {
  Document doc = one_layer();
  doc.layers[0].raster.put_tile({0, 0}, tile_of(1));
  History history;
  history.push_edit(doc, paint(doc, {0, 0}, tile_of(2)));
  history.push_edit(doc, paint(doc, {0, 0}, tile_of(3)));
  const uint64_t two_tiles = 2 * kTileBytes;
  EXPECT_GE(history.held_bytes(), two_tiles);
  EXPECT_LT(history.held_bytes(), two_tiles + 4096);
  history.undo(doc);
  history.undo(doc);
  EXPECT_GE(history.held_bytes(), two_tiles);
  EXPECT_LT(history.held_bytes(), two_tiles + 4096);
}

// A whole-document step holds both copies of every stroke's points, and
// the tiles of its own side that the other side does not share.
TEST(HistoryLimit, SnapshotsCountTheirCopiedPointsAndTheirOwnTiles) {
  Document doc = one_layer();
  doc.layers[0].strokes.push_back(line(1, 100'000));
  for (int32_t t = 0; t < 4; ++t) doc.layers[0].raster.put_tile({t, 0}, tile_of(9));
  const uint64_t points = 100'000 * sizeof(StrokePoint);

  Document resized = doc;
  resized.size = {10, 10};
  const uint64_t shared = edit_bytes(Snapshot{doc, resized, "s"}, HeldSide::Before);
  EXPECT_GE(shared, 2 * points);
  EXPECT_LT(shared, 2 * points + kTileBytes) << "tiles both sides hold cost nothing";

  Document flipped = doc;
  flipped.layers[0].raster = doc.layers[0].raster.flipped(true, 1280, 800);
  EXPECT_GE(edit_bytes(Snapshot{doc, flipped, "f"}, HeldSide::Before), 2 * points + 4 * kTileBytes);

  // A guide step: its slot in the list and two short lists.
  EXPECT_LT(edit_bytes(ChangeGuides{{}, {{true, 5.0f}}}, HeldSide::Before), sizeof(Edit) + 64);
}

}  // namespace
}  // namespace morv
