// Crafted PSD files that claim more than they hold: each must be refused with
// a message, before the pixels it claims are allocated (the sanitizer build
// runs these too).
#include <gtest/gtest.h>

#include "io/psd_import.hpp"
#include "psd/psd_test_writer.hpp"

namespace morv {
namespace {

using test::raw_channel;
using test::TestChannel;
using test::TestLayer;
using test::TestPsd;
using test::write_test_psd;

// The other fields keep the defaults of TestPsd, so a refusal can be traced to this one layer.
TestPsd with_layer(TestLayer layer) {
  TestPsd psd;
  psd.layers.push_back(std::move(layer));
  return psd;
}

// The right and bottom edges are exclusive: 0, 0, 2, 2 is a box of four pixels. Nothing checks the
// sides or matches the channel bytes to them, so a case can describe an inverted box or one far
// larger than its data.
TestLayer box(int32_t left, int32_t top, int32_t right, int32_t bottom,
              std::vector<TestChannel> channels) {
  TestLayer layer;
  layer.left = left;
  layer.top = top;
  layer.right = right;
  layer.bottom = bottom;
  layer.channels = std::move(channels);
  return layer;
}

TEST(PsdHostile, ClaimsBeyondTheDataAreRefused) {
  struct Case {
    const char* name;
    TestPsd psd;
    const char* expected;  // the message starts with it
  };
  TestPsd huge_canvas;
  huge_canvas.width = huge_canvas.height = 30000;
  TestPsd many_big_layers;
  // Each box claims 64 million pixels, so the seventeen claim 1,088 million together, while each
  // channel holds just two bytes, its compression code.
  for (int i = 0; i < 17; ++i) many_big_layers.layers.push_back(box(0, 0, 8000, 8000, {{0, {0, 0}}}));
  TestPsd count_without_records;
  // The layer list stays empty, so the count promises 1000 records that are not there.
  count_without_records.claimed_layer_count = 1000;
  TestPsd deep;
  deep.depth = 32;
  TestPsd cmyk;
  cmyk.mode = 4;
  cmyk.channels = 4;
  // A zlib stream holding 3 bytes where the 2 × 2 box needs 4.
  const std::vector<uint8_t> short_zip = {0, 2, 0x78, 0x01, 0x01, 3, 0, 0xfc, 0xff, 1, 2, 3,
                                          0, 0x0d, 0, 0x07};
  // Channel bytes start with a two-byte compression code: 0 raw, 1 PackBits, 2 zip; 7 stands for
  // an unknown one. In the box of 2^32 rows, bottom minus top is 4294967295, which does not fit in
  // a signed 32-bit integer. In the first PackBits case the row counts are 200 and 2, but only six
  // bytes follow them.
  const std::vector<Case> cases = {
      {"30000 square canvas", huge_canvas, "dimensions trop grandes (30000×30000"},
      {"box of 2^32 rows", with_layer(box(0, INT32_MIN, 10, INT32_MAX, {{0, {0, 0}}})),
       "PSD invalide : dimensions trop grandes"},
      {"inverted box", with_layer(box(0, 10, 10, 0, {{0, {0, 0}}})),
       "PSD invalide : rectangle de calque inversé"},
      {"boxes over the budget", many_big_layers, "PSD invalide : calques trop grands"},
      {"channel longer than its section",
       with_layer(box(0, 0, 2, 2, {{0, raw_channel({1, 2, 3, 4}), 1'000'000'000}})),
       "PSD invalide : données de canaux plus longues"},
      {"raw data far short of a big box",
       with_layer(box(0, 0, 8000, 8000, {{0, raw_channel({1, 2, 3, 4, 5, 6, 7, 8})}})),
       "PSD invalide : données de canal trop courtes"},
      {"big box with only a mask channel", with_layer(box(0, 0, 8000, 8000, {{-2, {0, 0}}})),
       "PSD invalide : calque sans canal"},
      {"PackBits row count past the data",
       with_layer(box(0, 0, 2, 2, {{0, {0, 1, 0, 200, 0, 2, 1, 7, 7, 1, 7, 7}}})),
       "PSD invalide : ligne PackBits plus longue"},
      {"PackBits row left short",
       with_layer(box(0, 0, 4, 1, {{0, {0, 1, 0, 2, 0xff, 9}}})),
       "PSD invalide : ligne PackBits qui ne remplit pas"},
      {"zip stream short of the box", with_layer(box(0, 0, 2, 2, {{0, short_zip}})),
       "PSD invalide : données zip"},
      {"unknown compression", with_layer(box(0, 0, 1, 1, {{0, {0, 7, 1}}})),
       "PSD invalide : compression de canal inconnue"},
      {"layer count without records", count_without_records, "PSD invalide : enregistrement"},
      {"32-bit depth", deep, "PSD invalide : profondeur"},
      {"CMYK", cmyk, "PSD invalide : mode de couleur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Document> doc = import_psd_bytes(write_test_psd(c.psd));
    ASSERT_FALSE(doc);
    // rfind from position 0 can match only at the start, so the message may go on with details
    // such as the sizes.
    EXPECT_EQ(doc.error().rfind(c.expected, 0), 0u) << doc.error();
  }
}

TEST(PsdHostile, EveryTruncationOfARealFileIsRefusedOrWhole) {
  // The box is 4 wide and 3 high, with its left edge outside the canvas; the twelve red bytes are
  // one per pixel.
  TestPsd psd = with_layer(box(-1, 2, 3, 5, {{0, raw_channel(std::vector<uint8_t>(12, 9))},
                                             {-1, {0, 1, 0, 2, 0, 2, 0, 2, 0xf5, 4, 0xf5, 5,
                                                   0xf5, 6}}}));
  const std::vector<uint8_t> bytes = write_test_psd(psd);
  Result<Document> whole = import_psd_bytes(bytes);
  ASSERT_TRUE(whole) << whole.error();
  // This refers into `whole`, which has to outlive the loop below.
  const auto& rgba = whole->layers.at(0).images.at(0).pixels->bytes;
  EXPECT_EQ(rgba[0], 9);  // grey from red when green and blue are missing
  EXPECT_EQ(rgba[2], 9);
  EXPECT_EQ(rgba[3], 4);
  EXPECT_EQ(rgba[rgba.size() - 1], 6);
  // Lengths run from the empty file to one byte short of the full one.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Result<Document> cut = import_psd_bytes({bytes.data(), length});
    // A cut file may still be accepted, but then its pixels must equal those of the full file: a
    // partly filled picture fails here.
    if (cut) {
      EXPECT_EQ(cut->layers.at(0).images.at(0).pixels->bytes, rgba) << "cut at " << length;
    }
  }
}

}  // namespace
}  // namespace morv
