// The TIFF reader converts a picture strip by strip (or row of tiles by row
// of tiles): every stored layout and orientation must land each row where a
// whole-picture read would put it.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/codecs/image_decoder.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

// Neither side is a multiple of the block sizes below, so the last blocks are partial: strips of 5
// end with 2 rows, strips of 4 with 1, and the tiles at the right and bottom edges hold 5 real
// columns or rows.
constexpr uint32_t kWidth = 21;
constexpr uint32_t kHeight = 37;

// The cast wraps modulo 256: sample(20, 36, 2) is 540, stored as 28. Two different rows of the
// picture still never match at the same column and channel, because 5 times their distance (at
// most 36) is below 256.
uint8_t sample(uint32_t x, uint32_t y, int c) {
  return static_cast<uint8_t>(x * 11 + y * 5 + c * 70);
}

struct Layout {
  const char* name;
  uint16_t orientation;
  uint32_t rows_per_strip;  // 0: tiled 16 × 16
  uint16_t compression;
};

// An opaque RGB picture written in the given layout, sample(x, y) at stored
// row y, column x.
std::vector<uint8_t> write_tiff(const Layout& layout, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
  if (layout.rows_per_strip == 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(16 * 16 * 3);
    for (uint32_t ty = 0; ty < kHeight; ty += 16) {
      for (uint32_t tx = 0; tx < kWidth; tx += 16) {
        for (uint32_t y = 0; y < 16; ++y) {
          for (uint32_t x = 0; x < 16; ++x) {
            // Tiles are stored whole, so the part past the picture is filled too: in the tile at
            // tx = 16, columns 21 to 31 are padding that the reader must drop.
            for (int c = 0; c < 3; ++c) tile[(y * 16 + x) * 3 + c] = sample(tx + x, ty + y, c);
          }
        }
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rows_per_strip);
    std::vector<uint8_t> row(kWidth * 3);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = sample(x, y, c);
      }
      // Rows go in rising order because libtiff writes a compressed strip sequentially.
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
  }
  // Closing flushes the last strip and writes the directory, so the file can be read back only
  // after it.
  TIFFClose(tif);
  return testing::read_bytes(path);
}

TEST(TiffLayout, EveryLayoutDecodesToTheSameRows) {
  const Layout layouts[] = {
      {"one row per strip", ORIENTATION_TOPLEFT, 1, COMPRESSION_NONE},
      {"strips of 5, deflate", ORIENTATION_TOPLEFT, 5, COMPRESSION_ADOBE_DEFLATE},
      {"one strip, LZW", ORIENTATION_TOPLEFT, kHeight, COMPRESSION_LZW},
      {"tiled", ORIENTATION_TOPLEFT, 0, COMPRESSION_LZW},
      {"bottom-up strips of 5", ORIENTATION_BOTLEFT, 5, COMPRESSION_NONE},
      {"bottom-up mirrored strips of 4", ORIENTATION_BOTRIGHT, 4, COMPRESSION_LZW},
      {"bottom-up tiled", ORIENTATION_BOTLEFT, 0, COMPRESSION_ADOBE_DEFLATE},
  };
  testing::TempDir dir;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const auto bytes = write_tiff(layout, dir / "layout.tif");
    const auto decoded = decode_image_pixels(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    const PixelBuffer& px = **decoded;
    ASSERT_EQ(px.width, kWidth);
    ASSERT_EQ(px.height, kHeight);
    // Enough for the orientations in the table, where the only ones besides top-left are stored
    // bottom-up; a top-right entry would need its own test here.
    const bool bottom_up = layout.orientation != ORIENTATION_TOPLEFT;
    const bool mirrored = layout.orientation == ORIENTATION_BOTRIGHT;
    // Mismatches are counted so that a misplaced row gives one failure per layout, not one for
    // each of its samples.
    int wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // Maps a displayed position to the stored one: bottom-up, displayed row 0 is stored row
        // 36; mirrored, displayed column 0 is stored column 20.
        const uint32_t sy = bottom_up ? kHeight - 1 - y : y;
        const uint32_t sx = mirrored ? kWidth - 1 - x : x;
        // The file holds three channels but the decoded buffer four, hence the stride of 4 and the
        // check that the added alpha is opaque.
        const uint8_t* p = px.bytes.data() + (size_t{y} * kWidth + x) * 4;
        for (int c = 0; c < 3; ++c) wrong += p[c] != sample(sx, sy, c);
        wrong += p[3] != 255;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace morv
