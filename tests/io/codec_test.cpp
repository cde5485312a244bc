/*
 * Checks the base64 coder, the byte sources and the picture codecs on small inputs whose right
 * answer is written out or computed next to the check. Pictures are built in memory, encoded by
 * the fixture writer or by the codecs themselves, and decoded back to straight RGBA, four bytes a
 * pixel. The tests that compare error texts share one piece of state, the current language: they
 * switch to English first and leave French behind for whatever runs after them.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <string>

#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/bmp_codec.hpp"
#include "io/codecs/gif_codec.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "png_fixtures.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::PngLayout;
using testing::write_png;

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, RoundTripsAndKnownTexts) {
  EXPECT_EQ(base64_encode(bytes_of("")), "");
  EXPECT_EQ(base64_encode(bytes_of("f")), "Zg==");
  EXPECT_EQ(base64_encode(bytes_of("fo")), "Zm8=");
  EXPECT_EQ(base64_encode(bytes_of("foobar")), "Zm9vYmFy");
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // Takes each length from 0 to 24, then 61, 98, 135, 172, 209 and 246. Both the short and the
  // long lengths leave remainders of 0, 1 and 2 when divided by 3, so each kind of padding is met
  // at both scales.
  for (size_t n = 0; n <= all.size(); n += n < 24 ? 1 : 37) {
    const std::vector<uint8_t> part(all.begin(), all.begin() + static_cast<ptrdiff_t>(n));
    auto back = base64_decode(base64_encode(part));
    ASSERT_TRUE(back.ok()) << n;
    EXPECT_EQ(*back, part);
  }
}

TEST(Base64, RefusesEverythingAnEncoderWouldNotWrite) {
  // Besides bad lengths, stray characters and misplaced padding, two texts fail for leftover bits
  // alone. In "Zh==" the h is 33, binary 100001, and its low four bits belong to no byte; an
  // encoder writes g, 100000. In "Zm9=" the 9 is 61, binary 111101, whose low two bits should be
  // zero as in "Zm8=".
  for (const char* text : {"Zm9", "Zm9vYmFy\n", "Zm9v YmFy", "Zm=v", "Zg=", "Z===", "====", "Zh==",
                           "Zm9=", "Zm9v-_==", "Zm9v====", "Zg==Zg=="}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(base64_decode(text).ok());
  }
  // One character outside the alphabet anywhere in a long text, at every
  // place of a group and of the two-group steps.
  std::vector<uint8_t> bytes(60);
  // The values matter for the '=' tried in the very last place, where padding may stand. The last
  // two bytes are 150 and 157, so the character before it carries 011010, and its leftover bits 10
  // make the text invalid. With zero bits there the changed text would be valid base64 and the
  // check would fail.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const std::string good = base64_encode(bytes);
  for (size_t at = 0; at < good.size(); ++at) {
    for (const char stray : {'-', '=', '\0', '\x80'}) {
      std::string bad = good;
      bad[at] = stray;
      EXPECT_FALSE(base64_decode(bad).ok()) << at << " " << int(stray);
    }
  }
  set_current_language(Language::En);
  EXPECT_EQ(base64_decode("Zm9").error(), "invalid base64 : length is not a multiple of 4");
  set_current_language(Language::Fr);
}

// Decodes with our decoder into one buffer (held to the general size guard).
std::vector<uint8_t> decode_all(const std::vector<uint8_t>& png) {
  auto pixels = decode_image_pixels(png);
  if (!pixels) {
    // The fatal ASSERT macros need a void function, so the failure is recorded here without
    // stopping the caller, which then compares an empty buffer.
    ADD_FAILURE() << pixels.error();
    return {};
  }
  return (*pixels)->bytes;
}

TEST(PngCodec, EveryStoredFormEndsAsStraightRgba8) {
  struct Case {
    const char* name;
    PngLayout layout;
    std::vector<uint8_t> want;
  };
  // In the palette case the byte 00'01'10'00 gives the indices 0, 1, 2, 0. Two alpha entries cover
  // three colours, so index 2 gets 255. Samples of 16 bits come down to 8: 0x1234 becomes 18. A
  // pixel equal to the transparency key keeps its colour and gets alpha 0, as 0x0101, 0x0202,
  // 0x0303 becomes 1, 2, 3, 0.
  const Case cases[] = {
      {"palette 2-bit with alpha entries",
       {.width = 4,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_PALETTE,
        .bit_depth = 2,
        .palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
        .trns_alpha = {255, 128},
        .rows = {{0b00'01'10'00}}},
       {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 0, 0, 255}},
      {"grey 1-bit",
       {.width = 3,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_GRAY,
        .bit_depth = 1,
        .rows = {{0b101'00000}}},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey 16-bit",
       {.width = 2,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_GRAY,
        .bit_depth = 16,
        .rows = {{0x12, 0x34, 0xff, 0xff}}},
       {18, 18, 18, 255, 255, 255, 255, 255}},
      {"grey with a transparency key",
       {.width = 2,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_GRAY,
        .bit_depth = 8,
        .grey_key = true,
        .grey_key_value = 7,
        .rows = {{7, 9}}},
       {7, 7, 7, 0, 9, 9, 9, 255}},
      {"grey and alpha",
       {.width = 1,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_GRAY_ALPHA,
        .bit_depth = 8,
        .rows = {{50, 100}}},
       {50, 50, 50, 100}},
      {"RGB 16-bit with a transparency key",
       {.width = 2,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_RGB,
        .bit_depth = 16,
        .rgb_key = true,
        .rgb_key_value = {0, 0x0101, 0x0202, 0x0303},
        .rows = {{0x01, 0x01, 0x02, 0x02, 0x03, 0x03, 0xff, 0xff, 0x80, 0x80, 0x00, 0x00}}},
       {1, 2, 3, 0, 255, 128, 0, 255}},
      {"RGB 8-bit",
       {.width = 1,
        .height = 1,
        .color_type = PNG_COLOR_TYPE_RGB,
        .bit_depth = 8,
        .rows = {{9, 8, 7}}},
       {9, 8, 7, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = write_png(c.layout);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(decode_all(png), c.want);
  }
}

TEST(PngCodec, InterlacedPicturesArrivePassByPass) {
  // 9 × 7 exercises every Adam7 pass, including partial ones at the edges.
  const uint32_t w = 9, h = 7;
  PngLayout layout{.width = w, .height = h, .interlaced = true};
  std::vector<uint8_t> want;
  for (uint32_t y = 0; y < h; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < w; ++x) {
      // Red gives the column and green the row, at most 160 and 180, so no two pixels are alike
      // and one put in the wrong place by a pass shows up.
      const uint8_t px[4] = {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30),
                             static_cast<uint8_t>(x + y), static_cast<uint8_t>(255 - x - y)};
      row.insert(row.end(), px, px + 4);
    }
    want.insert(want.end(), row.begin(), row.end());
    layout.rows.push_back(row);
  }
  const auto png = write_png(layout);
  ASSERT_GT(png.size(), 28u);
  // Byte 28 is the interlace field: 8 bytes of signature, 8 of chunk length and type, 8 of width
  // and height, then depth, colour type, compression and filter. Without this check a fixture
  // written without interlacing would pass too.
  ASSERT_EQ(png[28], 1) << "the header says Adam7";
  EXPECT_EQ(decode_all(png), want);
}

TEST(PngCodec, BadInputIsRefusedWithAMessage) {
  const std::vector<uint8_t> good =
      write_png({.width = 64, .height = 64, .rows = {std::vector<uint8_t>(64 * 4, 77)}});
  ASSERT_GT(good.size(), 60u);
  // The first half keeps the signature, so the decoder knows the format and must report the
  // missing rest, not an unsupported format.
  std::vector<uint8_t> truncated(good.begin(),
                                 good.begin() + static_cast<ptrdiff_t>(good.size() / 2));
  // A PNG closes with a 12-byte IEND chunk, and the 4-byte checksum of the chunk before it comes
  // just ahead. A byte 20 from the end therefore lies in front of those 16 bytes.
  std::vector<uint8_t> corrupt = good;
  // Inside the image data: its checksum fails. (at(): g++ 12 at -O3 cannot
  // see the size check above and warns of a write out of bounds.)
  corrupt.at(corrupt.size() - 20) ^= 0x5a;
  set_current_language(Language::En);
  EXPECT_EQ(decode_image_pixels(bytes_of("XIF89a....")).error(),
            "unreadable image : unsupported format");
  EXPECT_EQ(decode_image_pixels({}).error(), "unreadable image : unsupported format");
  EXPECT_EQ(decode_image_pixels(truncated).error(), "unreadable image : truncated file");
  EXPECT_FALSE(decode_image_pixels(corrupt).ok());
  // The size guard sees the header before any pixel memory is taken.
  const auto huge = write_png({.width = 20000, .height = 2, .rows = {std::vector<uint8_t>(80000)}});
  // One side over the limit is enough: the picture has just 40000 pixels, but 20000 exceeds 16384.
  EXPECT_EQ(decode_image_pixels(huge).error(), "dimensions too large (20000\u00d72, max 16384px)");
  set_current_language(Language::Fr);
}

TEST(PngCodec, EncodedPicturesDecodeWithAnIndependentDecoder) {
  const uint32_t w = 5, h = 3;
  std::vector<uint8_t> rgba(w * h * 4);
  // Alpha takes part in the pattern, so a coder that drops or premultiplies it cannot return the
  // same 60 bytes.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + 3);
  auto png = encode_png_rgba(w, h, rgba);
  ASSERT_TRUE(png.ok()) << png.error();
  int x = 0, y = 0, channels = 0;
  stbi_uc* decoded =
      stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &x, &y, &channels, 4);
  ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 3);
  // stb_image reports the channel count stored in the file here, not the 4 that were asked for, so
  // this shows that alpha was written.
  EXPECT_EQ(channels, 4);
  EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + rgba.size()), rgba);
  // stb_image allocated this buffer and has to free it. The checks since the null test are
  // EXPECTs, which do not return early and skip this.
  stbi_image_free(decoded);
  EXPECT_EQ(decode_all(*png), rgba);

  // A 5 × 3 picture needs 60 bytes, so 59 is one too few; a width of zero is refused as well.
  EXPECT_FALSE(encode_png_rgba(5, 3, std::span<const uint8_t>(rgba).first(59)).ok());
  EXPECT_FALSE(encode_png_rgba(0, 3, std::span<const uint8_t>()).ok());
}

TEST(ByteSource, FileReadsMatchMemoryReadsAcrossBufferRefills) {
  testing::TempDir dir;
  std::vector<uint8_t> bytes(20000);
  // The i / 256 term makes each block of 256 bytes differ from the one before. With i * 31 alone
  // the data would repeat every 256 bytes, and a read from the wrong block could go unnoticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 256);
  testing::write_bytes(dir / "data", bytes);
  auto file = FileSource::open(dir / "data");
  ASSERT_TRUE(file.ok()) << file.error();
  MemorySource memory(bytes);
  ASSERT_EQ(file->size(), 20000u);
  // Reads of odd sizes, seeks back into the buffer and far beyond it, and a
  // read over the end: both sources give the same bytes.
  struct Step {
    int64_t seek;  // -1: no seek
    size_t read;
  };
  // The first three reads run on from each other and end at 17197. The read of 50 at 19990 gets
  // the 10 bytes that are left, and a seek to 20000, the very end, is allowed and followed by a
  // read of nothing.
  for (const Step& step : {Step{-1, 7}, Step{-1, 8190}, Step{-1, 9000}, Step{100, 5},
                           Step{19990, 50}, Step{3, 12000}, Step{20000, 4}}) {
    if (step.seek >= 0) {
      ASSERT_TRUE(file->seek(static_cast<uint64_t>(step.seek)));
      ASSERT_TRUE(memory.seek(static_cast<uint64_t>(step.seek)));
    }
    std::vector<uint8_t> a(step.read), b(step.read);
    const size_t got_a = file->read(a.data(), a.size());
    const size_t got_b = memory.read(b.data(), b.size());
    ASSERT_EQ(got_a, got_b);
    // A short read leaves the tail of the buffer unfilled, so just the bytes delivered are
    // compared.
    a.resize(got_a);
    b.resize(got_b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(file->position(), memory.position());
  }
  EXPECT_FALSE(file->seek(20001));
  // Neither the reads over the end nor the refused seek count as a read error.
  EXPECT_TRUE(file->read_error().empty());
  EXPECT_FALSE(FileSource::open(dir / "none").ok());
}

TEST(ImageDecoder, EmbeddedPixelsAreRecognisedByTheirFirstBytes) {
  // 3 × 2 with partial and zero alpha; the writers and readers meet here.
  const std::vector<uint8_t> rgba = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                     255, 255, 255, 255, 128, 128, 128, 128, 9, 9, 9,   0};
  const RgbaView view{rgba.data(), 3, 2};
  struct Case {
    const char* name;
    Result<std::vector<uint8_t>> bytes;
    ImageFileFormat format;
    // True where colour and alpha must return unchanged, even the 9, 9, 9 under zero alpha. GIF
    // cannot store an alpha of 128, JPEG has no alpha and loses detail, and the TIFF path rounds.
    bool exact;
  };
  const Case cases[] = {
      {"png", encode_png_rgba(3, 2, rgba), ImageFileFormat::Png, true},
      {"webp", encode_webp_lossless(view), ImageFileFormat::Webp, true},
      {"tiff", encode_tiff(view), ImageFileFormat::Tiff, false},
      {"bmp", encode_bmp(view), ImageFileFormat::Bmp, true},
      {"gif", encode_gif(view, {.transparent_index = true}), ImageFileFormat::Gif, false},
      {"jpeg", encode_jpeg(view, 95), ImageFileFormat::Jpeg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The encoders already ran while the table was built, so a failed one is noticed here, before
    // its bytes are used.
    ASSERT_TRUE(c.bytes.ok()) << c.bytes.error();
    EXPECT_EQ(format_from_magic(*c.bytes), c.format);
    auto decoded = decode_image_pixels(*c.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ((*decoded)->width, 3u);
    EXPECT_EQ((*decoded)->height, 2u);
    if (c.exact) {
      EXPECT_EQ((*decoded)->bytes, rgba);
    }
  }
  // The TIFF reader un-premultiplies: half alpha costs at most one level.
  auto tiff = decode_image_pixels(*encode_tiff(view));
  // The grey 128 at alpha 128 is stored as about 64, and 64 × 255 / 128 is 127.5, hence the
  // tolerance of 1. The 20 values are the first five pixels. The sixth has alpha 0, which wipes
  // out its colour when premultiplied, so its alpha alone is checked.
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR((*tiff)->bytes[i], rgba[i], 1) << i;
  EXPECT_EQ((*tiff)->bytes[23], 0);
}

}  // namespace
}  // namespace morv
