// Each writer's output is decoded by an independent decoder (stb_image where it
// reads the format) and compared with what was written.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <cstring>
#include <sstream>

#include "io/codecs/bmp_codec.hpp"
#include "io/codecs/gif_codec.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "io/colour_quantise.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

// 3 × 2: red, green, blue / white, half-transparent grey, fully transparent.
const std::vector<uint8_t> kPixels = {255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255,
                                      255, 255, 255, 255, 128, 128, 128, 128, 9, 9, 9,   0};
const RgbaView kImage{kPixels.data(), 3, 2};

// Asks stb for four channels, so the result is RGBA whatever the file stores, and w and h come
// from the file itself. An undecodable file gives an empty vector, which can't equal the 24 bytes
// of kPixels.
std::vector<uint8_t> stb_decode(const std::vector<uint8_t>& bytes, int& w, int& h) {
  int channels = 0;
  unsigned char* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return {};
  // The copy has to come before stbi_image_free, as data belongs to stb.
  std::vector<uint8_t> out(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return out;
}

TEST(PictureWriters, LosslessFormatsRoundTrip) {
  int w = 0, h = 0;
  auto bmp = encode_bmp(kImage);
  ASSERT_TRUE(bmp);
  // Alpha is compared too, so the BMP has to carry it: a 24-bit file would come back with 255
  // where kPixels holds 128 and 0.
  EXPECT_EQ(stb_decode(*bmp, w, h), kPixels);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);

  auto webp = encode_webp_lossless(kImage);
  ASSERT_TRUE(webp);
  int ww = 0, wh = 0;
  uint8_t* decoded = WebPDecodeRGBA(webp->data(), webp->size(), &ww, &wh);
  ASSERT_NE(decoded, nullptr);
  std::vector<uint8_t> webp_pixels(decoded, decoded + ww * wh * 4);
  WebPFree(decoded);
  EXPECT_EQ(webp_pixels, kPixels) << "exact, the colour under alpha 0 included";

  auto tiff = encode_tiff(kImage);
  ASSERT_TRUE(tiff);
  // TIFFOpen reads from a path, so the encoded bytes go through a file first.
  const morv::testing::TempFolder folder;
  const std::string path = folder / "writer-test.tif";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(tiff->data(), 1, tiff->size(), f);
  std::fclose(f);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t tw = 0, th = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
  // Twelve bytes hold one scanline of three pixels with four 8-bit samples each. TIFFReadScanline
  // fills the same buffer for each y, hence the append inside the loop.
  std::vector<uint8_t> row(3 * 4), tiff_pixels;
  for (uint32_t y = 0; y < th; ++y) {
    TIFFReadScanline(tif, row.data(), y, 0);
    tiff_pixels.insert(tiff_pixels.end(), row.begin(), row.end());
  }
  TIFFClose(tif);
  EXPECT_EQ(tw, 3u);
  EXPECT_EQ(tiff_pixels, kPixels);
}

TEST(PictureWriters, JpegDropsAlphaAndTheIconGifKeepsTransparency) {
  int w = 0, h = 0;
  auto jpeg = encode_jpeg(kImage, 75);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(std::memcmp(jpeg->data(), "\xFF\xD8\xFF", 3), 0);
  auto decoded = stb_decode(*jpeg, w, h);
  // JPEG is lossy, so the size and alpha are checked but not the exact colours. The size check
  // also guards the indexing below.
  ASSERT_EQ(decoded.size(), kPixels.size());
  EXPECT_EQ(decoded[3], 255);

  auto gif = encode_gif(kImage, {.transparent_index = true});
  ASSERT_TRUE(gif);
  EXPECT_EQ(std::string(gif->begin(), gif->begin() + 6), "GIF89a");
  decoded = stb_decode(*gif, w, h);
  ASSERT_EQ(decoded.size(), kPixels.size());
  // Byte 23 is the alpha of the sixth pixel, the one with alpha 0 in kPixels.
  EXPECT_EQ(decoded[5 * 4 + 3], 0) << "alpha 0 maps to the transparent index";
  // Pixel 4 is left out: GIF transparency is all or nothing, so its alpha of 128 can't come back.
  for (int px : {0, 1, 2, 3}) {
    SCOPED_TRACE(px);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(decoded[px * 4 + c], kPixels[px * 4 + c]);
    EXPECT_EQ(decoded[px * 4 + 3], 255);
  }

  // The pointer is valid in both calls, so the zero size alone must cause the refusal.
  EXPECT_FALSE(encode_gif(RgbaView{kPixels.data(), 0, 0}));
  EXPECT_FALSE(encode_jpeg(RgbaView{kPixels.data(), 0, 5}, 75));
}

TEST(ColourQuantise, KeepsFewColoursExactlyAndBoundsMany) {
  QuantisedImage q = quantise_colours(kImage, 256, QuantiseAlpha::TransparentIndex);
  EXPECT_EQ(q.palette.size(), 6u);  // five colours + transparent
  EXPECT_EQ(q.transparent_index, 5);
  // Going through the index avoids fixing the order of the colours in the palette.
  EXPECT_EQ(q.palette[q.indices[0]], (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(q.indices[5], 5);

  // Ignoring alpha, the transparent pixel is one more colour like the others.
  q = quantise_colours(kImage, 256, QuantiseAlpha::Ignore);
  EXPECT_EQ(q.transparent_index, -1);
  ASSERT_EQ(q.palette.size(), 6u);
  EXPECT_EQ(q.palette[q.indices[5]], (std::array<uint8_t, 3>{9, 9, 9}));

  std::vector<uint8_t> ramp;
  // The 4096 colours all differ, far more than the 16 allowed below. The casts wrap modulo 256: i
  // = 300 gives red 44, green 18 and blue 52 (2100 - 2048).
  for (int i = 0; i < 4096; ++i) {
    ramp.insert(ramp.end(), {uint8_t(i), uint8_t(i >> 4), uint8_t(i * 7), 255});
  }
  const RgbaView view{ramp.data(), 64, 64};
  const QuantisedImage many = quantise_colours(view, 16, QuantiseAlpha::Ignore);
  EXPECT_EQ(many.palette.size(), 16u);
  EXPECT_EQ(many.transparent_index, -1);
  // Every pixel takes its nearest palette colour.
  for (size_t i = 0; i < 4096; i += 97) {
    // Plain squared RGB distance. The bytes promote to int, so differences may be negative, and
    // the largest sum, 195,075, fits.
    auto dist = [&](const std::array<uint8_t, 3>& c) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d += (c[k] - ramp[i * 4 + k]) * (c[k] - ramp[i * 4 + k]);
      return d;
    };
    // Less-or-equal lets a pixel halfway between two palette colours take either one.
    for (const auto& c : many.palette) EXPECT_LE(dist(many.palette[many.indices[i]]), dist(c));
  }
  // The same picture gives the same palette every time.
  EXPECT_EQ(quantise_colours(view, 16, QuantiseAlpha::Ignore).palette, many.palette);
}

}  // namespace
}  // namespace morv
