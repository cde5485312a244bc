/*
 * Feeds hand-built device-independent bitmaps to the clipboard reader and checks both the verdict
 * (decoded, refused or too large) and the RGBA pixels. Most tests describe a picture as a DibSpec,
 * let build_dib turn it into bytes and change one field at a time, so a changed verdict points to
 * that field. Expected pixels are listed top row first, whatever order the bitmap stores them in.
 * The last two tests go through the BMP file entry, which has a file header in front of the same
 * data, and the final one takes ImageMagick's own decoding as the reference.
 */
#include "io/codecs/dib_codec.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "dib_fixtures.hpp"
#include "base/i18n.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::build_dib;
using testing::dib_palette;
using testing::dib_palette_colour;
using testing::DibSpec;
using Outcome = DibReading::Outcome;

// Makes a valid palette picture with a full table of 2^bits colours, such as 16 for 4 bits. Rows
// are padded to 4 bytes, so the four zero bytes are one row of index 0 at any of the depths used.
DibSpec palette_spec(uint16_t bits) {
  DibSpec s;
  s.bits = bits;
  s.tables = dib_palette(1u << bits);
  s.pixels = {0, 0, 0, 0};
  return s;
}

// Depth and compression are taken as given, without checking that they match, which lets the
// header test build forbidden pairs such as RLE8 with 4 bits.
DibSpec rle_spec(uint32_t compression, uint16_t bits) {
  DibSpec s = palette_spec(bits);
  s.compression = compression;
  s.pixels = {1, 0, 0, 1};  // one pixel of index 0, end of bitmap
  return s;
}

// The spec is taken by value, so the change touches a copy and many cases can start from the same
// base.
DibSpec with(DibSpec s, auto change) {
  change(s);
  return s;
}

TEST(ClipboardDib, HeaderRulesAcceptAndRefuse) {
  const DibSpec rgb{.pixels = {1, 2, 3, 0}};
  // Compression 3 means that the colour masks are given explicitly. They follow the 40-byte header
  // as three little-endian words: 0, 0, 0xff, 0 is 0x00ff0000 for red, then 0x0000ff00 for green
  // and 0x000000ff for blue.
  const DibSpec fields32{.bits = 32, .compression = 3,
                         .tables = {0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0},
                         .pixels = {1, 2, 3, 4}};
  // The same layout with 5-bit masks: 0, 0x7c reads as 0x7c00, 0xe0, 3 as 0x03e0, and 0x1f is
  // blue. The 2-byte pixel is padded to 4 bytes.
  const DibSpec fields16{.bits = 16, .compression = 3,
                         .tables = {0, 0x7c, 0, 0, 0xe0, 3, 0, 0, 0x1f, 0, 0, 0},
                         .pixels = {1, 2, 0, 0}};
  struct Case {
    const char* name;
    DibSpec spec;
    Outcome expected;
  };
  // Most refused cases differ from an accepted one in a single respect. A height of INT32_MIN gets
  // its own case because its absolute value does not fit 32 signed bits. With "rows cut short", 30
  // pixels of 3 bytes make rows of 92 bytes, so 30 rows need 2760 where the spec supplies four.
  // The palette of 100000 colours would take 400000 bytes.
  const Case cases[] = {
      {"core header", with(rgb, [](DibSpec& s) { s.header_size = 12; }), Outcome::Decoded},
      {"40-byte header", rgb, Outcome::Decoded},
      {"52-byte header", with(rgb, [](DibSpec& s) { s.header_size = 52; }), Outcome::Decoded},
      {"56-byte header", with(rgb, [](DibSpec& s) { s.header_size = 56; }), Outcome::Decoded},
      {"108-byte header", with(rgb, [](DibSpec& s) { s.header_size = 108; }), Outcome::Decoded},
      {"124-byte header", with(rgb, [](DibSpec& s) { s.header_size = 124; }), Outcome::Decoded},
      {"64-byte header", with(rgb, [](DibSpec& s) { s.header_size = 64; }), Outcome::Refused},
      {"fewer than 124 bytes", with(rgb, [](DibSpec& s) { s.pad = false; }), Outcome::Refused},
      {"negative width", with(rgb, [](DibSpec& s) { s.width = -1; }), Outcome::Refused},
      {"width 65536", with(rgb, [](DibSpec& s) { s.width = 65536; }), Outcome::Refused},
      {"height 65536", with(rgb, [](DibSpec& s) { s.height = 65536; }), Outcome::Refused},
      {"height INT32_MIN", with(rgb, [](DibSpec& s) { s.height = INT32_MIN; }), Outcome::Refused},
      {"two planes", with(rgb, [](DibSpec& s) { s.planes = 2; }), Outcome::Refused},
      {"top-down uncompressed", with(rgb, [](DibSpec& s) { s.height = -1; }), Outcome::Decoded},
      {"top-down bit fields", with(fields32, [](DibSpec& s) { s.height = -1; }), Outcome::Decoded},
      {"top-down RLE8", with(rle_spec(1, 8), [](DibSpec& s) { s.height = -1; }), Outcome::Refused},
      {"1-bit palette", palette_spec(1), Outcome::Decoded},
      {"2-bit palette", palette_spec(2), Outcome::Decoded},
      {"4-bit palette", palette_spec(4), Outcome::Decoded},
      {"8-bit palette", palette_spec(8), Outcome::Decoded},
      {"16-bit", with(rgb, [](DibSpec& s) { s.bits = 16; }), Outcome::Decoded},
      {"32-bit", with(rgb, [](DibSpec& s) { s.bits = 32; }), Outcome::Decoded},
      {"RLE8 8-bit", rle_spec(1, 8), Outcome::Decoded},
      {"RLE4 4-bit", rle_spec(2, 4), Outcome::Decoded},
      {"bit fields 16", fields16, Outcome::Decoded},
      {"bit fields 32", fields32, Outcome::Decoded},
      {"RLE8 with 4 bits", rle_spec(1, 4), Outcome::Refused},
      {"RLE4 with 8 bits", rle_spec(2, 8), Outcome::Refused},
      {"bit fields 24", with(rgb, [](DibSpec& s) { s.compression = 3; }), Outcome::Refused},
      {"JPEG", with(rgb, [](DibSpec& s) { s.compression = 4; }), Outcome::Refused},
      {"PNG", with(rgb, [](DibSpec& s) { s.compression = 5; }), Outcome::Refused},
      {"alpha bit fields", with(fields32, [](DibSpec& s) { s.compression = 6; }), Outcome::Refused},
      {"CMYK", with(rgb, [](DibSpec& s) { s.compression = 11; s.bits = 32; }), Outcome::Refused},
      {"CMYK RLE8", with(rle_spec(12, 8), [](DibSpec&) {}), Outcome::Refused},
      {"CMYK RLE4", with(rle_spec(13, 4), [](DibSpec&) {}), Outcome::Refused},
      {"core 2-bit", with(palette_spec(2), [](DibSpec& s) { s.header_size = 12; }),
       Outcome::Refused},
      {"core 16-bit", with(rgb, [](DibSpec& s) { s.header_size = 12; s.bits = 16; }),
       Outcome::Refused},
      {"rows cut short", with(rgb, [](DibSpec& s) { s.width = 30; s.height = 30; }),
       Outcome::Refused},
      {"palette past the data",
       with(palette_spec(8), [](DibSpec& s) { s.colours_used = 100000; }), Outcome::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DibReading r = read_clipboard_dib(build_dib(c.spec));
    EXPECT_EQ(r.outcome, c.expected);
    if (r.outcome == Outcome::Decoded) {
      // A decoded picture must fill its buffer exactly, four bytes a pixel. Widening the width
      // first keeps the product from being computed in 32 bits.
      EXPECT_EQ(r.rgba.size(), size_t{r.width} * r.height * 4);
    }
  }
}

// The size is judged from the header alone: a 60000-row picture with almost
// no data must be refused as too large, not allocated and then found short.
TEST(ClipboardDib, SizeIsJudgedBeforeAnyPixelMemory) {
  set_current_language(Language::En);
  const DibReading wide = read_clipboard_dib(build_dib({.width = 20000, .height = 100}));
  EXPECT_EQ(wide.outcome, Outcome::TooLarge);
  EXPECT_EQ(wide.message, "dimensions too large (20000×100, max 16384px)");
  // 65535 is the largest side the header rules let through, since 65536 is refused outright, so
  // this picture reaches the size check. Its pixels would take about 17 GB. The negative height
  // must be judged by its absolute value.
  const DibReading huge = read_clipboard_dib(build_dib({.width = 65535, .height = -65535}));
  EXPECT_EQ(huge.outcome, Outcome::TooLarge);
  EXPECT_TRUE(huge.rgba.empty());
  set_current_language(Language::Fr);
}

TEST(ClipboardDib, AlphaMaskDecidesTransparencyOnlyWhenTheHeaderHasIt) {
  // Pixels B, G, R, A.
  const std::vector<uint8_t> pixel = {10, 20, 30, 128};
  // The compression is left at its default, so the colour masks stay zero and the usual B, G, R
  // order applies; just the alpha mask of the long header has a say.
  DibSpec v5{.header_size = 124, .bits = 32, .masks = {0, 0, 0, 0xff000000u}, .pixels = pixel};
  DibReading r = read_clipboard_dib(build_dib(v5));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{30, 20, 10, 128}));

  // With no alpha mask the fourth byte is filler: the same 128 must now come out as 255.
  v5.masks[3] = 0;
  r = read_clipboard_dib(build_dib(v5));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{30, 20, 10, 255}));

  // A 40-byte header has no alpha field: the pixel bytes at offset 52 that
  // read 0xff000000 stay pixels, opaque.
  DibSpec v3{.width = 4, .bits = 32,
             .pixels = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 0, 0, 0, 0xff}};
  // Three pixels of 4 bytes after the 40-byte header bring the fourth to offset 52, where longer
  // headers keep the alpha mask. A reader that looked there regardless of the header size would
  // find a plausible mask and return the 9s as alpha.
  r = read_clipboard_dib(build_dib(v3));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 0, 0, 0, 255}));
}

TEST(ClipboardDib, MasksScaleToEightBits) {
  struct Case {
    const char* name;
    DibSpec spec;
    std::vector<uint8_t> expected;
  };
  // Each field is stretched to the full range 0 to 255 and rounded. Blue 16 of 31 gives 131.6, so
  // 132, where a plain shift would give 128. In 5-6-5 the pixel 0x0400 has green 32 of 63, which
  // gives 130. In 4-4-4-4 the pixel 0x8a5f splits into alpha 8, red 10, green 5 and blue 15, each
  // times 17: 136, 170, 85, 255.
  const Case cases[] = {
      // Default 5-5-5: 0x7c00 red, 0x03e0 green, 0x0010 half blue.
      {"16-bit default masks",
       {.width = 3, .bits = 16, .pixels = {0x00, 0x7c, 0xe0, 0x03, 0x10, 0x00, 0, 0}},
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 132, 255}},
      // 5-6-5 bit fields inside a 56-byte header, with a 4-bit alpha-free layout.
      {"16-bit 5-6-5 fields",
       {.header_size = 56, .width = 2, .bits = 16, .compression = 3,
        .masks = {0xf800, 0x07e0, 0x001f, 0}, .pixels = {0xe0, 0x07, 0x00, 0x04}},
       {0, 255, 0, 255, 0, 130, 0, 255}},
      // 16-bit with a 4-4-4-4 layout and an alpha mask in a 108-byte header.
      {"16-bit 4-4-4-4 with alpha",
       {.header_size = 108, .width = 1, .bits = 16, .compression = 3,
        .masks = {0x0f00, 0x00f0, 0x000f, 0xf000}, .pixels = {0x5f, 0x8a}},
       {170, 85, 255, 136}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DibReading r = read_clipboard_dib(build_dib(c.spec));
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.rgba, c.expected);
  }
}

// Builds the expected RGBA from the same colour function that goes with the palette fixtures, so
// the tests can state indices and need not spell out colours.
std::vector<uint8_t> palette_row(std::initializer_list<uint32_t> indices) {
  std::vector<uint8_t> out;
  for (uint32_t i : indices) {
    const auto c = dib_palette_colour(i);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

TEST(ClipboardDib, PaletteLookupAtEveryDepth) {
  struct Case {
    uint16_t bits;
    std::vector<uint8_t> row;  // most significant bits first
    std::vector<uint8_t> expected;
  };
  // The leftmost pixel sits in the highest bits: 1011 at 1 bit gives 1, 0, 1, 1, and 0x53, 0x0f at
  // 4 bits gives 5, 3, 0, 15. The remaining bytes of the short rows are padding, which must not
  // turn into pixels.
  const Case cases[] = {
      {1, {0b10110000, 0, 0, 0}, palette_row({1, 0, 1, 1})},
      {2, {0b11100100, 0, 0, 0}, palette_row({3, 2, 1, 0})},
      {4, {0x53, 0x0f, 0, 0}, palette_row({5, 3, 0, 15})},
      {8, {200, 7, 0, 255}, palette_row({200, 7, 0, 255})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    DibSpec s{.width = 4, .bits = c.bits, .tables = dib_palette(1u << c.bits), .pixels = c.row};
    DibReading r = read_clipboard_dib(build_dib(s));
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.rgba, c.expected);
    // Fewer listed colours than an index needs: refused, not read past the palette.
    s.colours_used = 1;
    s.tables = dib_palette(1);
    // The palette now has index 0 alone, and each of the four rows uses a higher one, such as 200
    // at 8 bits.
    EXPECT_EQ(read_clipboard_dib(build_dib(s)).outcome, Outcome::Refused);
  }
  // A core header has 3-byte palette entries.
  DibSpec core{.header_size = 12, .width = 2, .bits = 8, .tables = dib_palette(256, true),
               .pixels = {9, 4, 0, 0}};
  // Entry 9 starts at byte 27 of a table with 3-byte entries but at 36 with 4-byte ones, and the
  // table's length decides where the pixels begin, so a wrong entry size spoils both the colours
  // and the row.
  DibReading r = read_clipboard_dib(build_dib(core));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, palette_row({9, 4}));
}

TEST(ClipboardDib, RowsAreStoredBottomUpUnlessTheHeightIsNegative) {
  // Two rows of one 24-bit pixel, each padded to 4 bytes: first stored red, then blue.
  DibSpec s{.height = 2, .pixels = {0, 0, 255, 0, 255, 0, 0, 0}};
  // The row stored first is the bottom one, so blue, stored second, comes out on top.
  DibReading r = read_clipboard_dib(build_dib(s));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));
  // The bytes stay the same and only the sign changes, so the two rows must swap places.
  s.height = -2;
  r = read_clipboard_dib(build_dib(s));
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(ClipboardDib, RunLengthStreams) {
  // 4 × 3 (8-bit rows hold 4 pixels, 4-bit rows 8 with their padding),
  // stored bottom-up; skipped pixels take palette entry 0.
  struct Case {
    const char* name;
    uint32_t compression;
    uint16_t bits;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;  // top row first; empty: refused
  };
  const auto p = [](std::initializer_list<uint32_t> i) { return palette_row(i); };
  // Joins the rows in output order, top first, although the streams start with the bottom row.
  auto rows = [&](std::vector<uint8_t> top, std::vector<uint8_t> middle,
                  std::vector<uint8_t> bottom) {
    top.insert(top.end(), middle.begin(), middle.end());
    top.insert(top.end(), bottom.begin(), bottom.end());
    return top;
  };
  // In the first stream 2,5 1,7 1,9 fills the bottom row with 5, 5, 7, 9; 0,0 ends that row;
  // 0,2,1,1 moves one right and one up, to column 1 of the top row; 1,3 writes there and 0,1 ends
  // the picture. An absolute run is padded to an even byte count, hence the 0 after 1, 2, 3. Ends
  // of line may step beyond the last row, but a pixel written there is refused. A 4-bit row has
  // room for 8 pixels, so a run of 8 passes and one of 9 does not.
  const Case cases[] = {
      {"RLE8 runs, absolute, end of line, delta, end of bitmap", 1, 8,
       {2, 5, 1, 7, 1, 9, 0, 0, 0, 2, 1, 1, 1, 3, 0, 1},
       rows(p({0, 3, 0, 0}), p({0, 0, 0, 0}), p({5, 5, 7, 9}))},
      {"RLE8 absolute run of three padded", 1, 8, {0, 3, 1, 2, 3, 0, 1, 4, 0, 1},
       rows(p({0, 0, 0, 0}), p({0, 0, 0, 0}), p({1, 2, 3, 4}))},
      {"RLE4 runs alternate nibbles", 2, 4, {3, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1},
       rows(p({0, 0, 0, 0}), p({3, 1, 2, 0}), p({1, 2, 1, 0}))},
      {"RLE8 run into the row's padding", 1, 8, {4, 1, 0, 0, 0, 0, 0, 0, 0, 1},
       rows(p({0, 0, 0, 0}), p({0, 0, 0, 0}), p({1, 1, 1, 1}))},
      {"RLE4 run into the row's padding", 2, 4, {8, 0x21, 0, 1},
       rows(p({0, 0, 0, 0}), p({0, 0, 0, 0}), p({2, 1, 2, 1}))},
      {"RLE8 run past the row", 1, 8, {5, 1, 0, 1}, {}},
      {"RLE8 absolute past the row", 1, 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {}},
      {"RLE8 delta past the picture", 1, 8, {0, 2, 0, 4, 0, 1}, {}},
      {"RLE8 run past the last row", 1, 8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, {}},
      {"RLE8 cut short", 1, 8, {0, 3, 1, 2}, {}},
      {"RLE4 run past the row", 2, 4, {9, 0x11, 0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSpec s{.header_size = 124, .width = 4, .height = 3, .bits = c.bits,
              .compression = c.compression, .tables = dib_palette(1u << c.bits), .pixels = c.stream};
    // No trailing bytes that could stand in for a missing end of bitmap.
    s.pad = false;
    std::vector<uint8_t> bytes = build_dib(s);
    // The 124-byte header alone reaches the minimum length, so a refusal below comes from the
    // stream and not from the data being too short overall.
    ASSERT_GE(bytes.size(), 124u);
    const DibReading r = read_clipboard_dib(bytes);
    if (c.expected.empty()) {
      EXPECT_EQ(r.outcome, Outcome::Refused);
    } else {
      ASSERT_EQ(r.outcome, Outcome::Decoded);
      EXPECT_EQ(r.rgba, c.expected);
    }
  }
  // An index past a shortened palette is refused.
  DibSpec s{.width = 4, .height = 3, .bits = 8, .compression = 1, .colours_used = 2,
            .tables = dib_palette(2), .pixels = {1, 3, 0, 1}};
  // The run 1,3 asks for index 3, while the palette holds just 0 and 1.
  EXPECT_EQ(read_clipboard_dib(build_dib(s)).outcome, Outcome::Refused);
}

TEST(ClipboardDib, BmpFileHeaderIsDroppedAndItsPixelOffsetHonoured) {
  // The spec has no pixels and no padding, which leaves the bare 40-byte header to build on.
  std::vector<uint8_t> dib = build_dib({.width = 1, .pad = false});
  // A gap of 100 bytes between the header and the pixel (B, G, R = 3, 2, 1).
  dib.resize(dib.size() + 100, 0xee);
  dib.insert(dib.end(), {3, 2, 1, 0});
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
  // The pixel offset counts from the start of the file: 14 bytes of file header, 40 of bitmap
  // header and the gap make 154. That fits in one byte, which is why the other three are written
  // as zero; a gap above 201 bytes would need the second one.
  const uint32_t offset = 14 + 40 + 100;
  file.insert(file.end(), {static_cast<uint8_t>(offset), 0, 0, 0});
  file.insert(file.end(), dib.begin(), dib.end());
  DibReading r = read_clipboard_bmp_file(file);
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{1, 2, 3, 255}));
  // An offset inside the header is ignored: the pixel follows the header.
  file[10] = 20;
  // An offset of 20 points into the 54 bytes of headers. The reader falls back to the byte right
  // after them, which is the first of the gap, so the pixel is 0xee in each channel.
  r = read_clipboard_bmp_file(file);
  ASSERT_EQ(r.outcome, Outcome::Decoded);
  EXPECT_EQ(r.rgba, (std::vector<uint8_t>{0xee, 0xee, 0xee, 255}));
  // Without the letters BM at the start the data is not taken for a BMP file, even though the
  // bitmap behind them is unchanged.
  file[0] = 'X';
  EXPECT_EQ(read_clipboard_bmp_file(file).outcome, Outcome::Refused);
}

// Files from another writer, compared with that program's own decoding.
TEST(ClipboardDib, ReadsBmpFilesWrittenByImageMagick) {
  testing::TempDir dir;
  testing::Picture source;
  // A 24-bit row of 37 pixels has 111 bytes and is padded to 112, so a reader that forgets the
  // padding drifts by one byte a row.
  source.width = 37;
  source.height = 21;
  for (uint32_t y = 0; y < source.height; ++y) {
    for (uint32_t x = 0; x < source.width; ++x) {
      const bool band = (x / 8) % 2 == 0;
      // Two band colours times 21 green levels make 42 colours, few enough for the 8-bit palette
      // case. Alpha falls into three zones, 0, 128 and 255, which the transparent BMP has to keep
      // apart.
      source.rgba.insert(source.rgba.end(),
                         {static_cast<uint8_t>(band ? 220 : 20), static_cast<uint8_t>(y * 12),
                          static_cast<uint8_t>(band ? 40 : 200),
                          static_cast<uint8_t>(x < 10 ? 0 : x < 20 ? 128 : 255)});
    }
  }
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string output;
    uint32_t header_size;
  };
  const Case cases[] = {
      {"BMP3 40-byte header", {"-alpha", "off"}, "BMP3:", 40},
      {"BMP with transparency", {}, "BMP:", 124},
      {"BMP2 core header", {"-alpha", "off"}, "BMP2:", 12},
      {"BMP3 palette RLE8", {"-alpha", "off", "-type", "Palette", "-compress", "RLE"}, "BMP3:", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "x.bmp";
    ASSERT_TRUE(testing::magick_write(source, dir / "in.rgba", c.options, c.output + path));
    const std::vector<uint8_t> file = testing::read_bytes(path);
    ASSERT_GE(file.size(), 14u + 124u);
    // Byte 14 is the low byte of the bitmap header's size, right after the file header. Checking
    // it makes sure that ImageMagick wrote the variant this case is named for.
    EXPECT_EQ(file[14], c.header_size);
    // The reference is read from the written file and not taken from the source picture, so
    // whatever the format could not store, such as alpha, does not count as a difference.
    const testing::Picture expected = testing::magick_read(path);
    ASSERT_EQ(expected.width, source.width);
    const DibReading r = read_clipboard_bmp_file(file);
    ASSERT_EQ(r.outcome, Outcome::Decoded);
    EXPECT_EQ(r.width, expected.width);
    EXPECT_EQ(r.height, expected.height);
    // No tolerance is allowed: both readers see the same stored values, so each channel must agree
    // exactly.
    EXPECT_EQ(testing::max_channel_difference(r.rgba, expected.rgba), 0);
  }
}

}  // namespace
}  // namespace morv
