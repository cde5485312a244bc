// encode_image in the five export formats. Every file is read back by a
// decoder that did not write it: stb_image (PNG, JPEG, GIF), libwebp's own
// decoder (WebP) and poppler's pdftoppm (PDF).
#include "io/picture_encode.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <webp/decode.h>

#include <set>
#include <string>

#include "base/i18n.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/pdf_picture.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::Picture;

// Encodes small pictures in each export format and checks the bytes in two ways: decoded again and
// compared with the source pixels, or walked block by block to pin down the container's structure.
// encode_ok turns an encoding error into a test failure, and stb_decode brings PNG, JPEG and GIF
// back to RGBA. Lossless results must match exactly, while lossy ones must reach a signal-to-noise
// ratio of 30. The current language is global state shared by the tests, so those that change it
// set French again at their end. The last tests cover the single-picture PDF and its object
// writer.
constexpr ExportFormat kAllFormats[] = {ExportFormat::Png, ExportFormat::Jpg, ExportFormat::Webp,
                                        ExportFormat::Gif, ExportFormat::Pdf};

// Reports with ADD_FAILURE because the ASSERT macros cannot be used in a function that returns a
// value. The test goes on with an empty buffer.
std::vector<uint8_t> encode_ok(const Picture& p, ExportFormat format, uint8_t quality = 90) {
  auto bytes = encode_image(p.width, p.height, p.rgba, format, quality);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().message;
    return {};
  }
  return std::move(bytes).value();
}

// Asks for 4 channels whatever the file holds, so sources without alpha come back with alpha 255.
// Data that cannot be decoded gives an empty Picture, which the size checks in the tests catch.
Picture stb_decode(const std::vector<uint8_t>& bytes) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return {};
  Picture p{static_cast<uint32_t>(w), static_cast<uint32_t>(h),
            std::vector<uint8_t>(data, data + size_t(w) * h * 4)};
  // The pixels were copied into the vector above, and stb's own buffer has to be released with its
  // own function.
  stbi_image_free(data);
  return p;
}

// 4 × 3 with opaque, half-transparent and fully transparent pixels (one of
// them transparent black, one transparent with a colour under it).
Picture small_picture() {
  Picture p{4, 3, {}};
  // Each product stays within a byte: the largest, for pixel 11, are 220 and 121, and the alpha
  // goes down from 255 to 222.
  for (uint32_t i = 0; i < 12; ++i) {
    p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(255 - i * 9),
                                 static_cast<uint8_t>(i * i), static_cast<uint8_t>(255 - i * 3)});
  }
  p.rgba[5 * 4 + 3] = 128;
  std::copy_n(std::begin({0, 0, 0, 0}), 4, p.rgba.begin() + 6 * 4);
  std::copy_n(std::begin({200, 100, 50, 0}), 4, p.rgba.begin() + 7 * 4);
  return p;
}

TEST(EncodeImage, FormatNamesAndErrorTexts) {
  // Both lists follow the order of kAllFormats, since the loop pairs them by index.
  const char* names[] = {"PNG", "JPEG", "WebP", "GIF", "PDF"};
  const char* extensions[] = {"png", "jpg", "webp", "gif", "pdf"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(export_format_display_name(kAllFormats[i]), names[i]);
    EXPECT_EQ(export_format_extension(kAllFormats[i]), extensions[i]);
  }
  for (Language lang : {Language::Fr, Language::En}) {
    set_current_language(lang);
    const bool fr = lang == Language::Fr;
    // This text is the same in both languages, unlike the two below.
    EXPECT_EQ(invalid_buffer_error().display_text(), "buffer invalide");
    EXPECT_EQ(empty_export_area_error().display_text(),
              fr ? "zone d'export vide" : "empty export area");
    EXPECT_EQ(export_cancelled_error().display_text(), fr ? "annulé" : "cancelled");
    EXPECT_TRUE(export_cancelled_error().cancelled);
    EXPECT_FALSE(invalid_buffer_error().cancelled);
  }
  set_current_language(Language::Fr);
}

TEST(EncodeImage, BufferMustCoverTheSize) {
  const Picture p = small_picture();
  // 4 × 3 pixels need 48 bytes and this buffer has 47.
  const std::vector<uint8_t> short_by_one(p.rgba.begin(), p.rgba.end() - 1);
  std::vector<uint8_t> longer = p.rgba;
  // The filler differs from the picture's data, so a codec that read past the 48th byte could give
  // a different file.
  longer.insert(longer.end(), 40, 0x77);
  for (Language lang : {Language::Fr, Language::En}) {
    set_current_language(lang);
    for (ExportFormat format : kAllFormats) {
      SCOPED_TRACE(export_format_display_name(format));
      auto r = encode_image(4, 3, short_by_one, format, 90);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, "buffer invalide");
      // 2^32 − 1 squared times 4 does not fit in 64 bits: refused before
      // anything is allocated or read.
      r = encode_image(0xFFFFFFFFu, 0xFFFFFFFFu, p.rgba, format, 90);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message, "buffer invalide");
      // A longer buffer encodes its first width × height × 4 bytes.
      EXPECT_EQ(encode_ok(Picture{4, 3, longer}, format), encode_ok(p, format));
    }
  }
  set_current_language(Language::Fr);
}

// A zero side needs zero bytes, so the empty buffer passes the size check and the refusal comes
// from the codec with its own message.
TEST(EncodeImage, ZeroSideGoesToTheCodec) {
  set_current_language(Language::En);
  for (ExportFormat format : kAllFormats) {
    SCOPED_TRACE(export_format_display_name(format));
    for (auto [w, h] : {std::pair{0u, 5u}, std::pair{7u, 0u}, std::pair{0u, 0u}}) {
      auto r = encode_image(w, h, {}, format, 90);
      ASSERT_FALSE(r);
      EXPECT_NE(r.error().message, "buffer invalide");
      EXPECT_FALSE(r.error().message.empty());
    }
  }
  EXPECT_EQ(encode_image(0, 5, {}, ExportFormat::Png, 90).error().message, "empty image");
  // The PDF export embeds a JPEG, so it must pass on the JPEG encoder's error unchanged.
  EXPECT_EQ(encode_image(0, 5, {}, ExportFormat::Pdf, 90).error().message,
            encode_jpeg(RgbaView{nullptr, 0, 5}, 90).error());
  set_current_language(Language::Fr);
}

// Quality is held to 1..100, so 0 encodes like 1 and 255 like 100. The comparison of 1 with 100
// shows that the value really reaches the encoder; without it, an ignored quality would pass too.
TEST(EncodeImage, QualityIsClampedAndUsedByJpegAndPdfOnly) {
  const Picture p = testing::smooth_picture(40, 30);
  for (ExportFormat format : {ExportFormat::Jpg, ExportFormat::Pdf}) {
    SCOPED_TRACE(export_format_display_name(format));
    EXPECT_EQ(encode_ok(p, format, 0), encode_ok(p, format, 1));
    EXPECT_EQ(encode_ok(p, format, 255), encode_ok(p, format, 100));
    EXPECT_NE(encode_ok(p, format, 1), encode_ok(p, format, 100));
  }
  for (ExportFormat format : {ExportFormat::Png, ExportFormat::Webp, ExportFormat::Gif}) {
    SCOPED_TRACE(export_format_display_name(format));
    const auto reference = encode_ok(p, format, 90);
    for (uint8_t q : {0, 1, 50, 100, 255}) EXPECT_EQ(encode_ok(p, format, q), reference);
  }
}

TEST(EncodeImage, LosslessFormatsGiveBackEveryByte) {
  const Picture p = small_picture();
  // The source includes a pixel of colour (200, 100, 50) with alpha 0, so an encoder that clears
  // the colour of invisible pixels fails here.
  const Picture png = stb_decode(encode_ok(p, ExportFormat::Png));
  EXPECT_EQ(png.width, 4u);
  EXPECT_EQ(png.height, 3u);
  EXPECT_EQ(png.rgba, p.rgba);

  const auto webp = encode_ok(p, ExportFormat::Webp);
  int w = 0, h = 0;
  uint8_t* decoded = WebPDecodeRGBA(webp.data(), webp.size(), &w, &h);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + w * h * 4), p.rgba)
      << "the colour under alpha 0 is kept";
  // The decoder allocated this buffer, so libwebp's own function has to free it.
  WebPFree(decoded);
}

TEST(EncodeImage, JpegDropsAlphaWithoutCompositing) {
  Picture p{16, 16, {}};
  // Transparent black tells the two behaviours apart: blending over white would give 255 in each
  // channel, dropping alpha leaves 0. The limit of 6 on the sum allows for JPEG rounding.
  for (int i = 0; i < 256; ++i) p.rgba.insert(p.rgba.end(), {0, 0, 0, 0});
  const Picture back = stb_decode(encode_ok(p, ExportFormat::Jpg));
  // Stops on a failed decode, whose empty buffer would let the loop below pass without checking a
  // pixel.
  ASSERT_EQ(back.rgba.size(), p.rgba.size());
  for (size_t i = 0; i < back.rgba.size(); i += 4) {
    EXPECT_LE(back.rgba[i] + back.rgba[i + 1] + back.rgba[i + 2], 6) << "black stays black";
    EXPECT_EQ(back.rgba[i + 3], 255);
  }
  const Picture smooth = testing::smooth_picture(96, 64);
  const Picture jpeg = stb_decode(encode_ok(smooth, ExportFormat::Jpg, 90));
  EXPECT_GE(testing::psnr_rgb(jpeg.rgba, smooth.rgba), 30.0);
}

// The blocks of a GIF after its header and global table: '!' extension,
// ',' image (skipping its data), ';' trailer.
std::string gif_blocks(const std::vector<uint8_t>& gif) {
  std::string blocks;
  if (gif.size() < 13) return "short";
  // The signature and version take 6 bytes and the screen descriptor 7. Byte 10 holds the flags
  // that tell whether a global colour table follows.
  size_t pos = 13;
  // The low three bits n stand for 2^(n+1) colours of 3 bytes: n = 7 gives 256 colours and 768
  // bytes.
  if (gif[10] & 0x80) pos += 3u * (2u << (gif[10] & 7));
  // Each sub-block is a length byte followed by that many bytes, and a zero length ends the chain.
  // The final increment steps over that zero, so pos ends on the next block's first byte.
  auto skip_sub_blocks = [&] {
    while (pos < gif.size() && gif[pos] != 0) pos += gif[pos] + 1u;
    ++pos;
  };
  while (pos < gif.size()) {
    const uint8_t kind = gif[pos];
    blocks += static_cast<char>(kind);
    if (kind == ';') break;
    if (kind == '!') {
      // Passes the '!' and the label byte, after which an extension is a plain chain of
      // sub-blocks.
      pos += 2;
      skip_sub_blocks();
    } else if (kind == ',') {
      // The image descriptor is 10 bytes including its comma, with the flags last. They announce a
      // local colour table in the same form as the global one.
      const uint8_t flags = gif[pos + 9];
      pos += 10;
      if (flags & 0x80) pos += 3u * (2u << (flags & 7));
      ++pos;  // LZW minimum code size
      skip_sub_blocks();
    } else {
      // The length of an unknown block cannot be told, so the walk stops and the '?' makes the
      // comparison fail visibly.
      return blocks + "?";
    }
  }
  return blocks;
}

TEST(EncodeImage, GifKeepsFewColoursExactlyAndHoldsOneImageOnly) {
  // 200 distinct colours, some pixels half-transparent: alpha is ignored.
  Picture p{20, 10, {}};
  // Red equals i, which makes all 200 colours distinct even though i * 3 wraps past 255, for
  // example 86 * 3 = 258 becoming 2. Every third pixel gets alpha 90.
  for (int i = 0; i < 200; ++i) {
    p.rgba.insert(p.rgba.end(),
                  {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                   static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i % 3 ? 255 : 90)});
  }
  const auto gif = encode_ok(p, ExportFormat::Gif);
  EXPECT_EQ(gif_blocks(gif), ",;") << "one image, no extension block";
  const Picture back = stb_decode(gif);
  ASSERT_EQ(back.rgba.size(), p.rgba.size());
  // The mask leaves alpha out: the source has 90 in places, while the decoded file is opaque
  // throughout, as the next line checks.
  EXPECT_EQ(testing::max_channel_difference(back.rgba, p.rgba, 0b0111), 0);
  for (size_t i = 3; i < back.rgba.size(); i += 4) EXPECT_EQ(back.rgba[i], 255);
}

TEST(EncodeImage, GifReducesManyColoursFaithfully) {
  // A 4,096-colour gradient: every colour appears once.
  Picture p{64, 64, {}};
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      // No channel wraps: x * 4 ends at 252 and 128 + x + y at 254, so the gradient is smooth.
      p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                   static_cast<uint8_t>(128 + (x + y)), 255});
    }
  }
  const auto gif = encode_ok(p, ExportFormat::Gif);
  EXPECT_EQ(gif_blocks(gif), ",;");
  const Picture back = stb_decode(gif);
  ASSERT_EQ(back.rgba.size(), p.rgba.size());
  std::set<uint32_t> colours;
  for (size_t i = 0; i < back.rgba.size(); i += 4) {
    // Packs red, green and blue into one number, so the set counts distinct colours and disregards
    // alpha.
    colours.insert(uint32_t{back.rgba[i]} << 16 | uint32_t{back.rgba[i + 1]} << 8 |
                   back.rgba[i + 2]);
  }
  // A single GIF image can hold at most 256 colours. The lower bound after it catches a quantiser
  // that uses only part of its palette.
  EXPECT_LE(colours.size(), 256u);
  EXPECT_GT(colours.size(), 200u) << "the palette is put to use";
  EXPECT_GE(testing::psnr_rgb(back.rgba, p.rgba), 30.0);
}

TEST(EncodeImage, PngHoldsOnlyTheThreeCriticalChunks) {
  const auto png = encode_ok(small_picture(), ExportFormat::Png);
  ASSERT_GT(png.size(), 8u);
  std::vector<std::string> chunks;
  // Starts after the 8-byte PNG signature and goes on only while a whole length and type can be
  // read.
  for (size_t pos = 8; pos + 8 <= png.size();) {
    const uint32_t length = uint32_t{png[pos]} << 24 | uint32_t{png[pos + 1]} << 16 |
                            uint32_t{png[pos + 2]} << 8 | png[pos + 3];
    chunks.emplace_back(png.begin() + static_cast<ptrdiff_t>(pos) + 4,
                        png.begin() + static_cast<ptrdiff_t>(pos) + 8);
    if (chunks.back() == "IHDR") {
      // The IHDR data begins at pos + 8 with 4 bytes each for width and height, which puts the
      // depth at pos + 16 and the colour type at pos + 17.
      EXPECT_EQ(png[pos + 16], 8) << "bit depth";
      EXPECT_EQ(png[pos + 17], 6) << "colour type RGBA";
    }
    // The 12 bytes are length, type and checksum at 4 each; the stored length counts the data
    // alone.
    pos += 12 + size_t{length};
  }
  // Guards front and back below, and together with the loop demands at least one IDAT between the
  // two end chunks.
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");
}

TEST(EncodeImage, WebpStopsAt16383PixelsWithTheEncodersText) {
  set_current_language(Language::En);
  std::vector<uint8_t> row(16384 * 4, 200);
  auto wide = encode_image(16384, 1, row, ExportFormat::Webp, 90);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().message, "WebP: unsupported dimensions (at most 16383 px per side)");
  // The same row is 4 bytes too long for 16383 pixels, which is allowed because the surplus is
  // ignored.
  EXPECT_TRUE(encode_image(16383, 1, row, ExportFormat::Webp, 90));
  set_current_language(Language::Fr);
}

std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PicturePdf, TwoByOnePictureByteForByte) {
  Picture p{2, 1, {10, 20, 30, 255, 200, 150, 100, 255}};
  // The picture is encoded separately at the same quality, and the PDF must hold exactly these
  // bytes as object 4's stream.
  const auto jpeg = encode_jpeg(RgbaView{p.rgba.data(), 2, 1}, 90);
  ASSERT_TRUE(jpeg);
  const std::string pdf = text_of(encode_ok(p, ExportFormat::Pdf, 90));
  const std::string body =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2 1] /Resources << /XObject << /Im0 "
      "4 0 R >> >> /Contents 5 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
      std::to_string(jpeg->size()) + " >>\nstream\n" + text_of(*jpeg) +
      "\nendstream\nendobj\n"
      "5 0 obj\n<< /Length 26 >>\nstream\nq 2 0 0 1 0 0 cm /Im0 Do Q\nendstream\nendobj\n";
  ASSERT_EQ(pdf.substr(0, body.size()), body);
  std::string table = "xref\n0 6\n0000000000 65535 f \n";
  for (int n = 1; n <= 5; ++n) {
    const size_t at = body.find(std::to_string(n) + " 0 obj\n");
    // An entry is 20 characters, so the buffer has one more for the terminating zero.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    table += entry;
  }
  // The table starts right where the body ends, so the body's size is the value written after
  // startxref.
  const std::string tail = table + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
                           std::to_string(body.size()) + "\n%%EOF";
  EXPECT_EQ(pdf.substr(body.size()), tail);
  EXPECT_EQ(table.size(), 9u + 6u * 20u) << "six 20-byte entries";
  EXPECT_EQ(pdf.back(), 'F') << "no line feed after %%EOF";
}

TEST(PicturePdf, WriteObjectRecordsThePositionBeforeItsHeader) {
  // Two bytes are already in the buffer, so object 3 must be recorded at offset 2. A start at 0
  // could not be told from an entry that was never set.
  std::vector<uint8_t> out{'a', 'b'};
  PdfObjectPositions positions{};
  write_pdf_object(out, positions, 3, "<< >>");
  EXPECT_EQ(text_of(out), "ab3 0 obj\n<< >>\nendobj\n");
  EXPECT_EQ(positions[3], 2u);
  write_pdf_object(out, positions, 9, "x");  // past the table: written, not recorded
  EXPECT_EQ(positions, (PdfObjectPositions{0, 0, 0, 2, 0, 0}));
}

TEST(PicturePdf, PopplerRendersThePageAtThePictureSize) {
  testing::TempDir dir;
  const Picture p = testing::smooth_picture(60, 40);
  testing::write_bytes(dir / "page.pdf", encode_ok(p, ExportFormat::Pdf, 90));
  // A PDF unit is 1/72 inch, so at 72 dpi one unit becomes one pixel and the 60 × 40 page must
  // give a 60 × 40 image. With -singlefile the output is page.png, without a page number.
  const auto run = testing::run_tool(
      "pdftoppm", {"-r", "72", "-png", "-singlefile", dir / "page.pdf", dir / "page"});
  ASSERT_TRUE(run.ok) << run.err;
  const Picture page = stb_decode(testing::read_bytes(dir / "page.png"));
  EXPECT_EQ(page.width, 60u);
  EXPECT_EQ(page.height, 40u);
  EXPECT_GE(testing::psnr_rgb(page.rgba, p.rgba), 30.0);
}

}  // namespace
}  // namespace morv
