/*
 * Exercises the sparse raster, which keeps pixels in 256 x 256 tiles made on demand. The tests
 * write packed pixels and read them back directly, through RGBA boxes, through mask bytes or from
 * the tile's own bytes. A second group covers shared state: copies share tiles until one side
 * writes, and generation numbers tell whether content may have changed. Undo relies on this,
 * because a tile held from before a write keeps both its bytes and its generation.
 */
#include "model/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morv {
namespace {

// Packed with red in the lowest byte and alpha in the highest.
constexpr uint32_t kRed = 0xff0000ffu;  // (255, 0, 0, 255)

TEST(Raster, NegativeCoordinatesFallInNegativeTiles) {
  Raster r;
  r.set_pixel(0, 0, kRed);
  // With division that rounds toward zero, -1 / 256 would be 0 and (-1, -1) would fall in tile (0,
  // 0); rounding down gives tile -1.
  EXPECT_EQ(r.get_pixel(-1, -1), 0u);
  r.set_pixel(-1, -1, 0x04030201u);
  ASSERT_NE(r.find_tile({-1, -1}), nullptr);
  // Inside its tile the pixel is at (255, 255), so the offset is (255 * 256 + 255) * 4 = 262140,
  // the last four bytes of the tile.
  EXPECT_EQ(tile_offset(-1, -1), 262140u);
  const uint8_t* p = r.find_tile({-1, -1})->bytes.data() + 262140;
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 4);
  EXPECT_EQ(r.get_pixel(-1, -1), 0x04030201u);
}

TEST(Raster, ToRgbaCoversTheTileBox) {
  Raster r;
  EXPECT_FALSE(r.to_rgba().has_value());
  r.set_pixel(5, 5, kRed);
  // x 513 lies in tile column 2 and y -3 in tile row -1. With (5, 5) in tile (0, 0) the box spans
  // three columns and two rows, hence 768 x 512 from (0, -256).
  r.set_pixel(2 * 256 + 1, -3, 0x80402010u);
  auto region = r.to_rgba();
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->origin_x, 0);
  EXPECT_EQ(region->origin_y, -256);
  EXPECT_EQ(region->width, 768u);
  EXPECT_EQ(region->height, 512u);
  // (5, 5) sits at row 261 of the box, (513, -3) at row 253.
  EXPECT_EQ(region->bytes[(261u * 768 + 5) * 4], 255);
  EXPECT_EQ(region->bytes[(253u * 768 + 513) * 4 + 3], 0x80);
}

TEST(Raster, FromRgbaSkipsTransparentPixelsAndShortBuffers) {
  std::vector<uint8_t> bytes(4 * 3 * 2, 0);
  EXPECT_TRUE(Raster::from_rgba(0, 0, 4, 3, bytes).empty()) << "one row short";
  bytes.assign(4 * 3 * 4, 0);
  EXPECT_TRUE(Raster::from_rgba(0, 0, 4, 3, bytes).empty()) << "all transparent";
  // A 4 x 3 box needs 48 bytes and gets 47. The bytes are opaque, so the empty result comes from
  // the length and not from transparency.
  bytes.assign(4 * 3 * 4 - 1, 255);
  EXPECT_TRUE(Raster::from_rgba(0, 0, 4, 3, bytes).empty()) << "one byte short";
  bytes.assign(4 * 3 * 4, 0);
  bytes[(2 * 4 + 3) * 4 + 3] = 9;  // pixel (3, 2)
  // The box starts at (254, -1), so pixel (3, 2) lands on (257, 1). The box touches four tiles,
  // but just tile (1, 0) is made because transparent pixels are skipped.
  Raster r = Raster::from_rgba(254, -1, 4, 3, bytes);
  EXPECT_EQ(r.tile_count(), 1u);
  EXPECT_EQ(r.get_pixel(257, 1), 0x09000000u);
}

TEST(Raster, FlippedMirrorsAcrossTheCanvas) {
  Raster r;
  r.set_pixel(0, 10, kRed);
  r.set_pixel(300, 0, 0x01020304u);
  // A column x moves to width - 1 - x: 0 goes to 999 and 300 to 699. The vertical flip does the
  // same with the height, so row 10 goes to 589.
  Raster h = r.flipped(true, 1000, 600);
  EXPECT_EQ(h.get_pixel(999, 10), kRed);
  EXPECT_EQ(h.get_pixel(699, 0), 0x01020304u);
  EXPECT_EQ(h.get_pixel(0, 10), 0u);
  Raster v = r.flipped(false, 1000, 600);
  EXPECT_EQ(v.get_pixel(0, 589), kRed);
  EXPECT_EQ(v.get_pixel(300, 599), 0x01020304u);
  EXPECT_TRUE(Raster().flipped(true, 10, 10).empty());
  // A pixel with zero alpha is not carried over, as through an RGBA box.
  Raster clear;
  clear.set_pixel(3, 3, 0x00ffffffu);
  EXPECT_TRUE(clear.flipped(true, 100, 100).empty());
}

TEST(Raster, DabTileKeys) {
  struct Case {
    const char* name;
    float x, y, radius;
    std::vector<TileKey> want;
  };
  const float nan = std::nanf("");
  // Keys come row by row. In the first case 255.5 + 0.2 would stay in column 0, but the radius
  // raised to 0.5 reaches 256 and adds column 1. A NaN centre gives the single tile (0, 0).
  const Case cases[] = {
      {"radius raised to 0.5", 255.5f, 10.0f, 0.2f, {{0, 0}, {1, 0}}},
      {"rows outer, columns inner", 256.0f, 256.0f, 1.0f, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"negative side", -0.5f, 100.0f, 0.5f, {{-1, 0}, {0, 0}}},
      {"NaN centre", nan, nan, 3.0f, {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dab_tile_keys(c.x, c.y, c.radius), c.want);
  }
}

TEST(Raster, BlendPixel) {
  Raster r;
  r.blend_pixel(1, 1, 0xff336699u, 2.0f);
  EXPECT_EQ(r.get_pixel(1, 1), 0xff336699u) << "coverage above 1 writes the colour exactly";
  const float nan = std::nanf("");
  // Zero, negative and NaN coverage leave the pixel as it was. NaN needs its own case because a
  // test such as c <= 0 is false for it.
  for (float c : {0.0f, -1.0f, nan}) {
    r.blend_pixel(1, 1, 0xff000000u, c);
    EXPECT_EQ(r.get_pixel(1, 1), 0xff336699u) << c;
  }
  EXPECT_EQ(r.tile_count(), 1u);
  Raster empty;
  empty.blend_pixel(5, 5, kRed, 0.0f);
  EXPECT_TRUE(empty.empty()) << "no coverage creates no tile";
  // Half coverage of opaque white over transparent black: the colour is
  // interpolated without weighting by the destination alpha.
  Raster half;
  half.blend_pixel(0, 0, 0xffffffffu, 0.5f);
  // Each channel goes halfway from 0 to 255, and 127.5 rounds to 128. Weighting by the destination
  // alpha would have kept the colour at 255.
  EXPECT_EQ(half.get_pixel(0, 0), pack_rgba(128, 128, 128, 128));
}

TEST(Raster, ContentHash) {
  // Fixed values, so a change in how the hash is computed shows up here. A raster with one blank
  // tile must not hash like a raster with no tile.
  EXPECT_EQ(Raster().content_hash(), 0xaf63bd4c8601b7dfull);
  Raster zero;
  zero.tile_for_write({0, 0});
  EXPECT_EQ(zero.content_hash(), 0x2d5770009fe645c4ull);

  Raster a, b;
  a.set_pixel(0, 0, kRed);
  a.set_pixel(-300, 900, kRed);
  a.set_pixel(5000, -2, kRed);
  // The same pixels in reverse order: the hash must not depend on the order in which tiles were
  // created.
  b.set_pixel(5000, -2, kRed);
  b.set_pixel(-300, 900, kRed);
  b.set_pixel(0, 0, kRed);
  EXPECT_EQ(a.content_hash(), b.content_hash());
  const uint64_t before = a.content_hash();
  // 97 / 4 is pixel 24, whose bytes are 96 to 99, so byte 97 is its green channel, set to 1 here.
  // Changing a byte outside the sample need not change the hash.
  a.set_pixel(97 / 4, 0, 0x00000100u);  // byte 97 of tile (0, 0) is sampled
  EXPECT_NE(a.content_hash(), before);
}

TEST(Raster, MaskBytesRoundTrip) {
  const uint32_t w = 300, h = 5;
  std::vector<uint8_t> bytes(w * h, 0);
  bytes[0] = 7;
  // Pixel (299, 2), which lies in tile (1, 0). Together with (0, 0) that makes the two tiles
  // expected below.
  bytes[2 * w + 299] = 255;
  Raster mask = mask_from_bytes(bytes, w, h);
  // The mask value is kept as the alpha of a white pixel, so a value of 0 is a transparent pixel
  // and takes no tile.
  EXPECT_EQ(mask.get_pixel(0, 0), pack_rgba(255, 255, 255, 7));
  EXPECT_EQ(mask.tile_count(), 2u);
  EXPECT_EQ(mask_to_bytes(mask, w, h), bytes);
  EXPECT_TRUE(mask_from_bytes(std::vector<uint8_t>(w * h, 0), w, h).empty());
}

TEST(Raster, CopiesShareTilesUntilWritten) {
  Raster original;
  for (int i = 0; i < 4; ++i) original.set_pixel(i * 256, 0, kRed);
  // The count also covers tiles held elsewhere, so the checks below compare with this starting
  // value.
  const int64_t base = live_tile_count();
  Raster copy = original;
  EXPECT_EQ(live_tile_count(), base);
  // The copy shares the table of tiles: no tile was touched to make it.
  EXPECT_TRUE(copy.shares_tile_table());
  // A use count of 1 shows that the copy holds the whole table and not its own reference to each
  // tile.
  for (const auto& [key, tile] : original.tiles()) EXPECT_EQ(tile.use_count(), 1);
  const uint64_t copy_generation = copy.generation();
  // The first write separates the two tables and clones the one tile it touches, so one more tile
  // is alive and the other three stay shared.
  copy.set_pixel(1, 1, 0x01010101u);
  EXPECT_EQ(live_tile_count(), base + 1);
  EXPECT_FALSE(copy.shares_tile_table());
  EXPECT_FALSE(original.shares_tile_table());
  EXPECT_EQ(original.get_pixel(1, 1), 0u);
  EXPECT_EQ(copy.get_pixel(1, 1), 0x01010101u);
  EXPECT_NE(copy.generation(), copy_generation);
  EXPECT_FALSE(copy == original);

  // A tile handed out keeps its bytes when the raster is written afterwards.
  SharedTile kept = original.shared_tile({1, 0});
  original.set_pixel(256, 0, 0u);
  EXPECT_EQ(kept->bytes[3], 255);
  EXPECT_EQ(original.get_pixel(256, 0), 0u);

  // Whichever side changes its tiles first, added or removed, the other
  // keeps them.
  for (const bool through_copy : {false, true}) {
    Raster a;
    a.set_pixel(0, 0, kRed);
    Raster b = a;
    Raster& changed = through_copy ? b : a;
    const Raster& kept_side = through_copy ? a : b;
    // Removing comes first, so the tables have to separate on a removal as well as on a write.
    changed.remove_tile({0, 0});
    changed.set_pixel(300, 0, kRed);
    EXPECT_EQ(kept_side.get_pixel(0, 0), kRed);
    EXPECT_EQ(kept_side.tile_count(), 1u);
    EXPECT_EQ(changed.get_pixel(0, 0), 0u);
    EXPECT_EQ(changed.tile_count(), 1u);
  }
}

TEST(Raster, GenerationChangesOnlyWithContent) {
  Raster r;
  const uint64_t g0 = r.generation();
  EXPECT_EQ(r.generation(), g0);
  r.set_pixel(0, 0, kRed);
  const uint64_t g1 = r.generation();
  EXPECT_NE(g1, g0);
  // Numbers are not counted per raster: a new raster must not show the number of another one with
  // different content, or a cache keyed by generation would mix them up.
  EXPECT_NE(Raster().generation(), g1);
  r.remove_tile({5, 5});
  EXPECT_EQ(r.generation(), g1) << "removing a missing tile changes nothing";
  r.remove_tile({0, 0});
  EXPECT_NE(r.generation(), g1);
}

TEST(Raster, TileGenerationChangesWithEveryWrite) {
  Raster r;
  r.set_pixel(0, 0, kRed);
  const uint64_t g0 = r.find_tile({0, 0})->generation();
  EXPECT_EQ(r.find_tile({0, 0})->generation(), g0) << "reading changes nothing";
  r.set_pixel(1, 0, kRed);  // an unshared tile written in place
  const uint64_t g1 = r.find_tile({0, 0})->generation();
  EXPECT_NE(g1, g0);

  // A copy shares the tile (and its generation); its first write clones it.
  Raster copy = r;
  EXPECT_EQ(copy.find_tile({0, 0})->generation(), g1);
  copy.set_pixel(2, 0, kRed);
  EXPECT_NE(copy.find_tile({0, 0})->generation(), g1);
  EXPECT_EQ(r.find_tile({0, 0})->generation(), g1);

  // A tile put back (an undo) brings its own generation back.
  SharedTile before = r.shared_tile({0, 0});
  // The reference in before makes this write clone the tile, so before still holds the old bytes
  // and generation g1.
  r.set_pixel(3, 0, kRed);
  EXPECT_NE(r.find_tile({0, 0})->generation(), g1);
  r.put_tile({0, 0}, before);
  EXPECT_EQ(r.find_tile({0, 0})->generation(), g1);
}

TEST(Raster, RememberPixelReplacesEarlierEntries) {
  Raster r;
  PixelMap map;
  // The first call records the empty pixel, the second the red one. The key is the coordinate
  // pair, so the later value replaces the earlier one and the map keeps a single entry.
  remember_pixel(map, r, -4, 2);
  r.set_pixel(-4, 2, kRed);
  remember_pixel(map, r, -4, 2);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(pixel_map_key(-4, 2)), kRed);
}

}  // namespace
}  // namespace morv
