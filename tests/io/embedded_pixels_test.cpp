/*
 * Checks the path between tiled rasters and the base64 PNG texts a document stores, for single
 * layers, whole documents and image items. Two ways of decoding are held against each other: one
 * leaves the text alone, the other works inside the caller's own string. stb_image gives an
 * outside reading of the files written. Error messages follow the current language, which outlives
 * a test, so tests that switch to English go back to French, which another test here expects
 * without setting it.
 */
#include "io/embedded_pixels.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>

#include "jobs/cancel_point.hpp"
#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "png_fixtures.hpp"

namespace morv {
namespace {

// Packed pixels hold red in the lowest byte and alpha in the highest: 0xff0000ff is opaque red,
// 0x80ff0000 is blue at alpha 128.
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kHalfBlue = 0x80ff0000u;

std::vector<uint8_t> png_bytes(const std::string& base64) {
  auto bytes = base64_decode(base64);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// The picture of a stored text as decoded by stb_image, which shares no code
// with our codec.
struct StbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
StbPicture stb_decode(const std::string& base64) {
  const auto bytes = png_bytes(base64);
  StbPicture out;
  int channels = 0;
  // The last argument asks for four channels whatever the file holds, so the buffer is always
  // width × height × 4 bytes of RGBA.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out.width,
                                      &out.height, &channels, 4);
  if (!px) {
    ADD_FAILURE() << stbi_failure_reason();
    return out;
  }
  out.rgba.assign(px, px + size_t(out.width) * out.height * 4);
  stbi_image_free(px);
  return out;
}

// Decodes the encoded text both ways and requires the same raster from each. A failed decode is
// recorded and gives an empty raster, which cannot equal a painted one.
Raster round_trip(const Raster& raster) {
  auto encoded = raster_to_png(raster);
  EXPECT_TRUE(encoded.ok()) << encoded.error();
  auto decoded = raster_from_png_base64(encoded->png_base64, encoded->origin);
  EXPECT_TRUE(decoded.ok()) << decoded.error();
  // Decoding over the text's own buffer gives the same pixels.
  std::string text = encoded->png_base64;
  auto in_place = raster_from_stored_text(text, encoded->origin);
  EXPECT_TRUE(in_place.ok()) << in_place.error();
  if (decoded.ok() && in_place.ok()) {
    EXPECT_TRUE(*in_place == *decoded);
  }
  return decoded.ok() ? *decoded : Raster();
}

TEST(EmbeddedPixels, RastersRoundTripAtTheirTileBox) {
  Raster r;
  // The box is made of whole 256-pixel tiles, and negative coordinates round down: x = 300 falls
  // in 256..511 and y = −5 in −256..−1, so the origin is (256, −256) and the picture is one tile.
  r.set_pixel(300, -5, kRed);
  auto encoded = raster_to_png(r);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(encoded->origin, (IVec2{256, -256}));
  const StbPicture pic = stb_decode(encoded->png_base64);
  EXPECT_EQ(pic.width, 256);
  EXPECT_EQ(pic.height, 256);
  // (300, −5) sits at (44, 251) of the box.
  const size_t at = (251u * 256 + 44) * 4;
  EXPECT_EQ(std::vector<uint8_t>(pic.rgba.begin() + at, pic.rgba.begin() + at + 4),
            (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_TRUE(round_trip(r) == r);

  // Far-apart tiles with a gap, negative keys and translucent pixels; a mask
  // travels the same way.
  Raster sparse;
  // Columns run from tile −3 (x = −700) to 3 and rows from −1 to 3, a box of 7 × 5 tiles with
  // three painted. The pixel at (0, 0) has alpha 1, so its colour bytes 4, 3 and 2 would be lost
  // if anything multiplied them by alpha on the way.
  sparse.set_pixel(-700, 1000, kHalfBlue);
  sparse.set_pixel(1023, -1, kRed);
  sparse.set_pixel(0, 0, 0x01020304u);
  EXPECT_TRUE(round_trip(sparse) == sparse);
  Raster mask;
  for (int32_t x = 0; x < 40; ++x) mask.set_pixel(x, 7, 0x80ffffffu);
  EXPECT_TRUE(round_trip(mask) == mask);

  // A 16384-wide layer with a pixel at x = −1 needs 65 tiles: 16,640 px.
  Raster wide;
  wide.set_pixel(-1, 0, kRed);
  wide.set_pixel(16383, 0, kHalfBlue);
  auto wide_text = raster_to_png(wide);
  ASSERT_TRUE(wide_text.ok()) << wide_text.error();
  int w = 0, h = 0, c = 0;
  const auto wide_png = png_bytes(wide_text->png_base64);
  ASSERT_TRUE(
      stbi_info_from_memory(wide_png.data(), static_cast<int>(wide_png.size()), &w, &h, &c));
  EXPECT_EQ(w, 16640);
  EXPECT_EQ(h, 256);
  EXPECT_TRUE(round_trip(wide) == wide);
}

// An empty raster has no tile box, so it is stored as no text at origin (0, 0). Reading no text
// back succeeds with an empty raster instead of reporting an undecodable picture.
TEST(EmbeddedPixels, EmptyAndTransparentRasters) {
  auto empty = raster_to_png(Raster());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->png_base64, "");
  EXPECT_EQ(empty->origin, (IVec2{0, 0}));

  auto none = raster_from_png_base64("", {5, 5});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  const std::vector<uint8_t> clear(256 * 256 * 4, 0);
  auto png = encode_png_rgba(256, 256, clear);
  ASSERT_TRUE(png.ok());
  auto transparent = raster_from_png_base64(base64_encode(*png), {0, 0});
  ASSERT_TRUE(transparent.ok());
  EXPECT_TRUE(transparent->empty()) << "alpha-0 pixels make no tile";
}

// Rows land in tiles a tile's share at a time: whole shares, shares with
// transparent pixels (their colour bytes dropped), shares without a painted
// pixel (no tile), off the tile grid and across the edge of the 32-bit
// range, against a raster set pixel by pixel.
TEST(EmbeddedPixels, DecodedRowsLandInTilesAsPixelByPixel) {
  constexpr uint32_t kWidth = 600, kHeight = 4;
  std::vector<uint8_t> rgba(size_t{kWidth} * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* px = rgba.data() + (size_t{y} * kWidth + x) * 4;
      px[0] = static_cast<uint8_t>(x);
      px[1] = static_cast<uint8_t>(y * 50 + 1);
      px[2] = static_cast<uint8_t>(x >> 2);
      // One alpha pattern per row: row 0 is opaque; row 1 is clear at every third x, and also at
      // 256 and 512, where the cast wraps to 0; row 2 is clear throughout; row 3 has a single
      // painted pixel.
      const uint8_t alphas[] = {255, static_cast<uint8_t>(x % 3 == 0 ? 0 : x), 0,
                                static_cast<uint8_t>(x == 450 ? 9 : 0)};
      px[3] = alphas[y];
    }
  }
  auto png = encode_png_rgba(kWidth, kHeight, rgba);
  ASSERT_TRUE(png.ok());
  const std::string text = base64_encode(*png);
  // With the second origin, tile edges fall at picture columns 130 and 386. The third leaves room
  // for columns 0 to 300 only, and its rows −3 to 0 cross from one tile row into the next.
  for (const IVec2 origin : {IVec2{0, 0}, IVec2{-130, 7}, IVec2{2147483647 - 300, -3}}) {
    SCOPED_TRACE(::testing::Message() << origin.x << ", " << origin.y);
    Raster want;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // Added in 64 bits, since the third origin plus 301 is more than int32_t holds. Columns
        // past the edge are left out of the wanted raster: the decoder has to drop them, not wrap
        // them round to negative x.
        const int64_t doc_x = int64_t{origin.x} + x;
        const uint8_t* px = rgba.data() + (size_t{y} * kWidth + x) * 4;
        if (px[3] == 0 || doc_x > 2147483647) continue;
        uint32_t packed;
        std::memcpy(&packed, px, 4);
        want.set_pixel(static_cast<int32_t>(doc_x), origin.y + static_cast<int32_t>(y), packed);
      }
    }
    auto decoded = raster_from_png_base64(text, origin);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(*decoded == want);
    // Compared separately, so that a tile made for a share without painted pixels shows up even if
    // equality were to look at pixels alone.
    EXPECT_EQ(decoded->tile_count(), want.tile_count());
  }
}

TEST(EmbeddedPixels, ReadingRefusesWhatDoesNotDecode) {
  set_current_language(Language::En);
  // Decoded over their own buffer, texts that fail give the same message and
  // come back as they were: a picture cut at any length (every padding), one
  // that is not strict base64, or not a picture.
  Raster r;
  for (int i = 0; i < 40; ++i) r.set_pixel(i * 7, i * 3, kRed + uint32_t(i));
  const auto png = png_bytes(raster_to_png(r)->png_base64);
  // The second text goes wrong only after two well-formed groups, when a decoder working in place
  // may already have overwritten its start. The third has bits set under its padding, which strict
  // base64 rejects.
  std::vector<std::string> bad = {"%%%%", "Zm9vYmFy%%%%", "Zh==",
                                  base64_encode(std::vector<uint8_t>{'G', 'I', 'F'})};
  // The cut at 40 falls 7 bytes after the signature and header chunk. The last three fall inside
  // the 12-byte end chunk, behind all the pixel data, and must still be refused; being consecutive
  // lengths, they leave every remainder by 3 and so need zero, one and two padding signs.
  for (size_t cut : {size_t{40}, png.size() / 2, png.size() - 1, png.size() - 2, png.size() - 3}) {
    bad.push_back(base64_encode(std::span(png.data(), cut)));
  }
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string stored = text;
    const auto in_place = raster_from_stored_text(stored, {});
    ASSERT_FALSE(in_place.ok());
    EXPECT_EQ(in_place.error(), raster_from_png_base64(text, {}).error());
    EXPECT_EQ(stored, text);
  }
  EXPECT_EQ(raster_from_png_base64("%%%%", {}).error(),
            "invalid base64 : character outside the alphabet");
  EXPECT_EQ(raster_from_png_base64(base64_encode(std::vector<uint8_t>{'G', 'I', 'F'}), {}).error(),
            "unreadable image : unsupported format");
  // Wider than the embedded guard: refused from the header.
  const auto strip = testing::write_png(
      {.width = 49408, .height = 1, .rows = {std::vector<uint8_t>(49408 * 4, 0)}});
  // 49408 is 193 tiles of 256 pixels, one more than the 192 that make 49152.
  EXPECT_EQ(raster_from_png_base64(base64_encode(strip), {}).error(),
            "dimensions too large (49408\u00d71, max 49152px)");
  set_current_language(Language::Fr);
}

TEST(EmbeddedPixels, WritingRefusesABoxItCouldNotReadBack) {
  Raster far_apart;
  far_apart.set_pixel(0, 0, kRed);
  // This pixel is in tile 200 and the other in tile 0, so the box is 201 tiles wide, 201 × 256 =
  // 51456 pixels, although only two tiles are painted.
  far_apart.set_pixel(200 * 256, 0, kRed);
  int calls = 0;
  const PngEncoder counting = [&calls](uint32_t w, uint32_t h, const PngRowSource& rows) {
    ++calls;
    return encode_png_rgba(w, h, rows);
  };
  set_current_language(Language::En);
  auto refused = raster_to_png(far_apart, counting);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "dimensions too large (51456\u00d7256, max 49152px)");
  EXPECT_EQ(calls, 0) << "refused before any encoding";

  Document doc;
  doc.layers.emplace_back("Layer 1", 1);
  doc.layers.emplace_back("Far", 2);
  doc.layers[1].raster = far_apart;
  Status saved = encode_document_pixels(doc, counting);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(),
            "Layer pixels could not be saved : Far (dimensions too large (51456\u00d7256, max "
            "49152px))");
  set_current_language(Language::Fr);
}

TEST(EmbeddedPixels, AnEncoderFailureFailsTheWholeEncoding) {
  Document doc;
  doc.layers.emplace_back("Calque 1", 1);
  doc.layers[0].raster.set_pixel(1, 1, kRed);
  doc.layers[0].images.push_back(ImageItem{.id = 13, .pixels = make_pixels(1, 1, {1, 2, 3, 4})});
  const PngEncoder failing = [](uint32_t, uint32_t, const PngRowSource&) {
    return Result<std::vector<uint8_t>>(Error{"disk full"});
  };
  // The layer has a painted raster too, and this encoder fails on every call, so a message about
  // image 13 shows that images are encoded before the layer's raster.
  Status image_first = encode_document_pixels(doc, failing);
  ASSERT_FALSE(image_first.ok());
  EXPECT_EQ(image_first.error(), "Image non enregistrable : 13 (disk full)");
  EXPECT_EQ(doc.layers[0].images[0].png, "");

  doc.layers[0].images.clear();
  doc.layers[0].mask.emplace().set_pixel(0, 0, kRed);
  int calls = 0;
  // Lets the raster through and fails on the mask, which is the second call now that the image is
  // gone. The message therefore also pins the order, raster before mask.
  const PngEncoder fails_second = [&calls](uint32_t w, uint32_t h, const PngRowSource& rows) {
    if (++calls == 2) return Result<std::vector<uint8_t>>(Error{"disk full"});
    return encode_png_rgba(w, h, rows);
  };
  Status mask_fails = encode_document_pixels(doc, fails_second);
  ASSERT_FALSE(mask_fails.ok());
  EXPECT_EQ(mask_fails.error(), "Masque du calque non enregistrable : Calque 1 (disk full)");
}

// A failure built from parts reads in one language.
TEST(EmbeddedPixels, AMisSizedBufferIsReportedInTheInterfaceLanguage) {
  for (const Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    Document doc;
    doc.layers.emplace_back("Calque 1", 1);
    auto pixels = make_pixels(1, 1, {1, 2, 3, 4});
    auto short_buffer = std::make_shared<PixelBuffer>(*pixels);
    // A 1 × 1 picture needs 4 bytes and is left with 3, so the size check fails before there is
    // anything to compress.
    short_buffer->bytes.pop_back();
    doc.layers[0].images.push_back(ImageItem{.id = 7, .pixels = short_buffer});
    const Status failed = encode_document_pixels(doc);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), language == Language::Fr
                                  ? "Image non enregistrable : 7 (taille du tampon de pixels)"
                                  : "Image could not be saved : 7 (pixel buffer size)");
  }
  set_current_language(Language::Fr);
}

TEST(EmbeddedPixels, DocumentEncodingFillsEveryStoredText) {
  Document doc;
  doc.layers.emplace_back("a", 1);
  doc.layers.emplace_back("b", 2);
  Layer& a = doc.layers[0];
  a.raster.set_pixel(-3, 4, kRed);
  a.mask.emplace().set_pixel(2, 2, 0xffffffffu);
  a.images.push_back(ImageItem{.id = 5, .pixels = make_pixels(1, 1, {9, 8, 7, 6})});
  a.images.push_back(ImageItem{.id = 6, .png = "kept as it is"});
  Layer& b = doc.layers[1];
  // Layer b has nothing painted but still carries old texts. The empty raster and the empty mask
  // both lose theirs; they differ in the origin, which the raster keeps and the mask has reset to
  // (0, 0).
  b.raster_png = "stale";
  b.raster_origin = {512, 512};
  b.mask.emplace();
  b.mask_png = "stale";
  b.mask_origin = {3, 3};
  // The frame copies layer a before anything is encoded, so its raster text can only come from the
  // encoding reaching into frames. Its mask is then removed with old text left behind, which has
  // to be cleared.
  doc.frames.push_back({{a}, 100});
  doc.frames[0].layers[0].mask.reset();
  doc.frames[0].layers[0].mask_png = "stale";

  ASSERT_TRUE(encode_document_pixels(doc).ok());
  EXPECT_EQ(a.raster_origin, (IVec2{-256, 0}));
  auto raster = raster_from_png_base64(a.raster_png, a.raster_origin);
  ASSERT_TRUE(raster.ok());
  EXPECT_TRUE(*raster == a.raster);
  auto mask = raster_from_png_base64(a.mask_png, a.mask_origin);
  ASSERT_TRUE(mask.ok());
  EXPECT_TRUE(*mask == *a.mask);
  EXPECT_EQ(stb_decode(a.images[0].png).rgba, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(a.images[1].png, "kept as it is") << "no pixels: left untouched";

  EXPECT_EQ(b.raster_png, "");
  EXPECT_EQ(b.raster_origin, (IVec2{512, 512})) << "an empty raster keeps its origin";
  EXPECT_EQ(b.mask_png, "");
  EXPECT_EQ(b.mask_origin, (IVec2{0, 0})) << "a present empty mask";

  const Layer& framed = doc.frames[0].layers[0];
  EXPECT_EQ(framed.raster_png, a.raster_png);
  EXPECT_EQ(framed.mask_png, "") << "an absent mask";
}

TEST(EmbeddedPixels, UndecodedTextIsWrittenBackUntilPaintedOver) {
  Document doc;
  doc.layers.emplace_back("a", 1);
  Layer& layer = doc.layers[0];
  // An undecoded text stands for a raster that is empty in memory. Saving writes it back unchanged
  // with its own origin, not the one in raster_origin; treated as a plain empty raster, the layer
  // would lose its picture on the next save.
  layer.undecoded_raster_png = "bm90IGEgUE5H";
  layer.undecoded_raster_origin = {-256, 256};
  layer.raster_origin = {0, 0};
  layer.mask.emplace();
  layer.undecoded_mask_png = "bWFzaw==";
  layer.undecoded_mask_origin = {7, 7};
  ASSERT_TRUE(encode_document_pixels(doc).ok());
  EXPECT_EQ(layer.raster_png, "bm90IGEgUE5H");
  EXPECT_EQ(layer.raster_origin, (IVec2{-256, 256}));
  EXPECT_EQ(layer.mask_png, "bWFzaw==");
  EXPECT_EQ(layer.mask_origin, (IVec2{7, 7}));

  // One painted pixel makes the raster the source again, and a fresh encoding replaces the kept
  // text. A kept mask text lasts only while the layer still has a mask.
  layer.raster.set_pixel(0, 0, kRed);
  layer.mask.reset();
  ASSERT_TRUE(encode_document_pixels(doc).ok());
  EXPECT_NE(layer.raster_png, "bm90IGEgUE5H");
  EXPECT_EQ(layer.raster_origin, (IVec2{0, 0}));
  EXPECT_EQ(layer.mask_png, "") << "a removed mask drops the kept text";
}

TEST(EmbeddedPixels, EnsurePixelsDecodesOnceAndKeepsTheText) {
  ImageItem garbage{.id = 1, .png = "not base64!"};
  EXPECT_FALSE(ensure_pixels(garbage));
  EXPECT_EQ(garbage.png, "not base64!");
  EXPECT_FALSE(garbage.has_pixels());

  auto png = encode_png_rgba(2, 1, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(png.ok());
  ImageItem item{.id = 2, .png = base64_encode(*png)};
  ASSERT_TRUE(ensure_pixels(item));
  EXPECT_EQ(item.pixel_width(), 2u);
  EXPECT_EQ(item.pixels->bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Holding the pointer lets the check below compare identity and not just contents: with pixels
  // present, the new text is not decoded at all.
  const SharedPixels held = item.pixels;
  item.png = "changed";
  EXPECT_TRUE(ensure_pixels(item));
  EXPECT_EQ(item.pixels, held) << "pixels already present stay";

  // Images use the general size guard, not the embedded one.
  const auto big = testing::write_png(
      {.width = 16385, .height = 1, .rows = {std::vector<uint8_t>(16385 * 4, 255)}});
  // One pixel over the 16384 limit but far below the 49152 a layer picture may have, so using the
  // wrong guard would let it through.
  ImageItem too_big{.id = 3, .png = base64_encode(big)};
  EXPECT_FALSE(ensure_pixels(too_big));
}

// A cancelled job ends a picture's decode at its next rows, whichever
// decoder reads it, and leaves the stored text as it was; a running one
// decodes it whole.
TEST(EmbeddedPixels, ACancelledJobStopsTheDecodeAndKeepsTheText) {
  constexpr uint32_t kSide = 300;
  const std::vector<uint8_t> row(kSide * 4, 200);
  const std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4, 200);
  Raster raster;
  for (int32_t y = 0; y < static_cast<int32_t>(kSide); ++y) raster.set_pixel(0, y, kRed);
  const auto written = raster_to_png(raster);
  ASSERT_TRUE(written.ok());
  const auto jpeg = encode_jpeg({rgba.data(), kSide, kSide}, 90);
  ASSERT_TRUE(jpeg.ok());
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"this program's own form", written->png_base64},
      {"a form only libpng reads",
       base64_encode(testing::write_png({.width = kSide, .height = kSide, .rows = {row}}))},
      {"interlaced",
       base64_encode(
           testing::write_png({.width = kSide, .height = kSide, .interlaced = true, .rows = {row}}))},
      {"JPEG", base64_encode(*jpeg)},
  };
  // Each text is decoded twice from the same string, first under cancelled work, then under
  // running work. The second decode starts from what the aborted one left behind, so a string that
  // was not put back would fail there as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkProgress cancelled;
    cancelled.cancel();
    std::string text = c.text;
    {
      const CurrentWork current(&cancelled);
      EXPECT_THROW((void)raster_from_stored_text(text, {0, 0}), WorkCancelled);
    }
    EXPECT_EQ(text, c.text);
    WorkProgress running;
    const CurrentWork current(&running);
    const auto decoded = raster_from_stored_text(text, {0, 0});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_FALSE(decoded->empty());
  }
}

}  // namespace
}  // namespace morv
