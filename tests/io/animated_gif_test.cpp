/*
 * Small animations are encoded as GIF and read back in two ways: by giflib from memory, and by
 * ImageMagick's command-line tools from a temporary file. Synthetic pictures pass through
 * frames_of to the encoder; SlurpedGif then decodes the bytes with read_from_vector as its input
 * callback, and the tests compare delays, sizes, palettes and pixels with the sources. One test
 * runs quantising and writing as separate steps and expects the same bytes as the single call. The
 * encoded bytes must outlive the SlurpedGif that reads them.
 */
#include "io/animated_gif.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::Picture;
using testing::run_tool;
using testing::TempDir;

// A picture of few colours: four vertical bands, with one pixel of colour
// `odd` at (x, y).
Picture bands(uint32_t w, uint32_t h, uint8_t shift, uint32_t x = 0, uint32_t y = 0,
              uint8_t odd = 0) {
  Picture p{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  for (uint32_t j = 0; j < h; ++j) {
    for (uint32_t i = 0; i < w; ++i) {
      uint8_t* px = p.rgba.data() + (size_t{j} * w + i) * 4;
      // Integer division splits widths that 4 does not divide: for w = 9, columns 0-2 are band 0,
      // 3-4 band 1, 5-6 band 2 and 7-8 band 3.
      const auto band = static_cast<uint8_t>(i * 4 / w);
      // The sum may pass 255 and wrap: band 3 with shift 80 gives 260, stored as 4. Green does not
      // depend on shift, so it still tells the bands apart.
      px[0] = static_cast<uint8_t>(band * 60 + shift);
      px[1] = static_cast<uint8_t>(200 - band * 40);
      px[2] = shift;
      px[3] = 255;
    }
  }
  // Only the blue byte is replaced, and 0 means no odd pixel, in which case x and y are ignored.
  if (odd) p.rgba[(size_t{y} * w + x) * 4 + 2] = odd;
  return p;
}

// Takes the address of each picture's pixels, so callers keep the pictures in a named vector while
// the frames are in use. There must be at least one delay per picture, as delays[i] is not
// bounds-checked.
std::vector<AnimationPicture> frames_of(const std::vector<Picture>& pictures,
                                        const std::vector<uint32_t>& delays) {
  std::vector<AnimationPicture> out;
  for (size_t i = 0; i < pictures.size(); ++i) {
    out.push_back({{pictures[i].rgba.data(), pictures[i].width, pictures[i].height}, delays[i]});
  }
  return out;
}

// giflib's input callback: UserData is the pair of byte vector and read position set up by
// SlurpedGif. Near the end it returns fewer bytes than asked, down to 0, which giflib takes as a
// failed read, so a truncated file makes the slurp fail.
int read_from_vector(GifFileType* gif, GifByteType* out, int length) {
  auto* src = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  const int take = std::min<int>(length, static_cast<int>(src->first->size() - src->second));
  std::copy_n(src->first->data() + src->second, take, out);
  src->second += static_cast<size_t>(take);
  return take;
}

// The whole file as giflib reads it back.
struct SlurpedGif {
  explicit SlurpedGif(const std::vector<uint8_t>& bytes) : source(&bytes, 0) {
    int error = 0;
    gif = DGifOpen(&source, read_from_vector, &error);
    // A file that opens but does not decode is closed here and gif set to null, so tests need a
    // single null check and the destructor does not close it a second time.
    if (gif && DGifSlurp(gif) == GIF_ERROR) {
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~SlurpedGif() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
  // giflib holds the address of this pair for as long as the file is open, so it lives beside the
  // handle.
  std::pair<const std::vector<uint8_t>*, size_t> source;
  GifFileType* gif = nullptr;
};

TEST(AnimatedGif, FileStructureDelaysAndExactPixels) {
  std::vector<Picture> pictures;
  for (uint8_t i = 0; i < 5; ++i) pictures.push_back(bands(9, 4, static_cast<uint8_t>(i * 10)));
  // Milliseconds, chosen to show how they become hundredths: 105 gives 10 and 25 gives 2, so
  // fractions are dropped. Nor is the remainder carried over: the 5 ms left from 105 would
  // otherwise turn the following 25 into 3.
  const std::vector<uint32_t> delays{100, 105, 25, 20, 5000};
  const auto gif = encode_animated_gif(frames_of(pictures, delays));
  ASSERT_TRUE(gif) << gif.error();
  ASSERT_EQ(std::string(gif->begin(), gif->begin() + 6), "GIF89a");

  SlurpedGif read(*gif);
  ASSERT_NE(read.gif, nullptr);
  GifFileType* g = read.gif;
  EXPECT_EQ(g->SWidth, 9);
  EXPECT_EQ(g->SHeight, 4);
  // No global palette: colours come from each frame's local map, looked up below.
  EXPECT_EQ(g->SColorMap, nullptr);
  ASSERT_EQ(g->ImageCount, 5);
  const int hundredths[] = {10, 10, 2, 2, 500};
  for (int i = 0; i < g->ImageCount; ++i) {
    SCOPED_TRACE(i);
    const SavedImage& image = g->SavedImages[i];
    // The loop extension sits before the first frame's control block.
    if (i == 0) {
      // Covers the application block, its data sub-block and the control block, and guards the
      // indexing of the first two.
      ASSERT_GE(image.ExtensionBlockCount, 3);
      EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(image.ExtensionBlocks[0].Bytes), 11),
                "NETSCAPE2.0");
      const ExtensionBlock& loop = image.ExtensionBlocks[1];
      ASSERT_EQ(loop.ByteCount, 3);
      EXPECT_EQ(loop.Bytes[0], 1);
      // The loop count is a 16-bit little-endian number, and 0 means repeat for ever.
      EXPECT_EQ(loop.Bytes[1] | loop.Bytes[2] << 8, 0);
    }
    GraphicsControlBlock gcb{};
    // Fails if the frame has no graphics control block, so passing also proves that each frame has
    // its own.
    ASSERT_EQ(DGifSavedExtensionToGCB(g, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DisposalMode, DISPOSE_BACKGROUND);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(gcb.DelayTime, hundredths[i]);
    EXPECT_EQ(image.ImageDesc.Left, 0);
    EXPECT_EQ(image.ImageDesc.Top, 0);
    EXPECT_EQ(image.ImageDesc.Width, 9);
    EXPECT_EQ(image.ImageDesc.Height, 4);
    const ColorMapObject* map = image.ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);
    EXPECT_LE(map->ColorCount, 256);
    for (size_t p = 0; p < 9 * 4; ++p) {
      // Raster bytes are palette indices, so the colour takes two lookups. With four colours per
      // picture the palette has room for them all, hence exact equality. Alpha is left out because
      // a palette entry has none.
      const GifColorType c = map->Colors[image.RasterBits[p]];
      const uint8_t* want = pictures[static_cast<size_t>(i)].rgba.data() + p * 4;
      ASSERT_EQ((std::array<int, 3>{c.Red, c.Green, c.Blue}),
                (std::array<int, 3>{want[0], want[1], want[2]}))
          << "pixel " << p;
    }
  }
}

TEST(AnimatedGif, FramesDifferingInOnePixelAreTwoFullImages) {
  // Both pictures have blue 0 throughout except the second at (4, 3), where it is 77. An encoder
  // that cropped to the changed area would write a 1 by 1 second image; full size is expected.
  const std::vector<Picture> pictures{bands(6, 5, 0), bands(6, 5, 0, 4, 3, 77)};
  const auto gif = encode_animated_gif(frames_of(pictures, {100, 100}));
  ASSERT_TRUE(gif) << gif.error();
  SlurpedGif read(*gif);
  ASSERT_NE(read.gif, nullptr);
  ASSERT_EQ(read.gif->ImageCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(read.gif->SavedImages[i].ImageDesc.Width, 6);
    EXPECT_EQ(read.gif->SavedImages[i].ImageDesc.Height, 5);
  }
  const SavedImage& second = read.gif->SavedImages[1];
  const GifColorType c = second.ImageDesc.ColorMap->Colors[second.RasterBits[3 * 6 + 4]];
  EXPECT_EQ(c.Blue, 77);
}

// Many colours per frame, a repeated frame, frames quantised in any order:
// one set of bytes.
TEST(AnimatedGif, FramesQuantisedInAnyOrderGiveTheSameBytes) {
  const Picture a = testing::smooth_picture(96, 64);
  Picture b = testing::smooth_picture(96, 64);
  // Inverting red alone makes b differ from a while keeping its size.
  for (size_t i = 0; i < b.rgba.size(); i += 4) b.rgba[i] = static_cast<uint8_t>(255 - b.rgba[i]);
  const std::vector<Picture> pictures{a, b, b, a};
  const std::vector<AnimationPicture> frames = frames_of(pictures, {40, 40, 40, 40});
  const auto once = encode_animated_gif(frames);
  ASSERT_TRUE(once) << once.error();

  std::vector<QuantisedGifFrame> quantised(frames.size());
  // Runs from frame 3 down to 0, so no call can lean on the result for an earlier frame.
  for (size_t i = frames.size(); i-- > 0;) quantised[i] = quantise_gif_frame(frames, i);
  EXPECT_FALSE(quantised[2].has_value());  // the same pixels as frame 1
  // Frame 3 equals frame 0 but not frame 2 just before it, so it still gets a result of its own.
  EXPECT_TRUE(quantised[3].has_value());
  const auto reversed = write_animated_gif(frames, quantised);
  ASSERT_TRUE(reversed) << reversed.error();
  EXPECT_EQ(*reversed, *once);
  EXPECT_EQ(*encode_animated_gif(frames), *once);

  SlurpedGif read(*once);
  ASSERT_NE(read.gif, nullptr);
  ASSERT_EQ(read.gif->ImageCount, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read.gif->SavedImages[i].ImageDesc.ColorMap->ColorCount, 256);
  // The repeated frame repeats the palette and the indices.
  const SavedImage& s1 = read.gif->SavedImages[1];
  const SavedImage& s2 = read.gif->SavedImages[2];
  EXPECT_TRUE(std::equal(s1.RasterBits, s1.RasterBits + 96 * 64, s2.RasterBits));
}

TEST(AnimatedGif, RefusesPicturesOfDifferentSizes) {
  // Heights match and only the widths differ, 4 against 5.
  const std::vector<Picture> pictures{bands(4, 4, 0), bands(5, 4, 0)};
  const auto gif = encode_animated_gif(frames_of(pictures, {100, 100}));
  EXPECT_FALSE(gif);
  EXPECT_FALSE(encode_animated_gif({}));
}

bool tool_present(const std::string& name) {
  // command -v is built into the shell, hence the call through sh. The name becomes part of the
  // shell text, so pass a single plain word.
  return run_tool("sh", {"-c", "command -v " + name}).ok;
}

TEST(AnimatedGif, ImageMagickReadsDelaysLoopingAndPixels) {
  if (!tool_present("identify")) GTEST_SKIP() << "ImageMagick's identify is not installed";
  std::vector<Picture> pictures;
  for (uint8_t i = 0; i < 5; ++i) pictures.push_back(bands(8, 3, static_cast<uint8_t>(i * 20)));
  const auto gif = encode_animated_gif(frames_of(pictures, {100, 105, 25, 20, 5000}));
  ASSERT_TRUE(gif) << gif.error();
  TempDir dir;
  const std::string path = dir / "anim.gif";
  testing::write_bytes(path, *gif);

  // The format is applied once per frame: %T is the delay in hundredths of a second and %D the
  // disposal method.
  const auto listed = run_tool("identify", {"-format", "%T %D\n", path});
  ASSERT_TRUE(listed.ok) << listed.err;
  EXPECT_EQ(listed.out,
            "10 Background\n10 Background\n2 Background\n2 Background\n500 Background\n");
  const auto verbose = run_tool("identify", {"-verbose", path + "[0]"});
  EXPECT_NE(verbose.out.find("Iterations: 0"), std::string::npos);
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i);
    const auto raw =
        run_tool("convert", {path + "[" + std::to_string(i) + "]", "-depth", "8", "rgba:-"});
    ASSERT_TRUE(raw.ok) << raw.err;
    // Alpha is compared here too: convert writes four bytes per pixel, and the sources are opaque,
    // so the frames must read back as opaque.
    EXPECT_EQ(std::vector<uint8_t>(raw.out.begin(), raw.out.end()), pictures[i].rgba);
  }
}

}  // namespace
}  // namespace morv
