// The memory a document's stored pixels will take is judged from their
// headers before any is decoded, and opening refuses what does not fit.
#include "io/document_memory.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/project_file.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/memory.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

// A PNG signature and header claiming width × height, with no pixel data:
// enough for the estimate, which never decodes.
std::string png_header_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  }
  out.insert(out.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return base64_encode(out);
}

std::string real_png(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4, 200);
  return base64_encode(*encode_png_rgba(width, height, rgba));
}

std::string real_tiff(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4, 90);
  return base64_encode(*encode_tiff(RgbaView{rgba.data(), width, height}));
}

TEST(DocumentMemory, CountsEveryPictureThatWillBeDecoded) {
  Document doc;
  doc.size = {100, 100};
  doc.layers.emplace_back("a", 1);
  doc.layers[0].raster_png = real_png(30, 20);
  doc.layers[0].mask_png = real_tiff(7, 5);  // any readable format, through its decoder
  ImageItem item;
  item.png = real_png(4, 3);
  doc.layers[0].images.push_back(item);
  // Refused by their size guards when decoded: they stay stored and cost nothing.
  item.png = png_header_claiming(16385, 2);
  doc.layers[0].images.push_back(item);
  doc.layers.emplace_back("b", 2);
  doc.layers[1].raster_png = png_header_claiming(49153, 1);
  doc.layers[1].mask_png = "not base64!";
  doc.frames.push_back({{doc.layers[0]}, 100});

  EXPECT_EQ(stored_picture_size(doc.layers[0].mask_png), (PictureSize{7, 5}));
  EXPECT_EQ(stored_picture_size("not base64!"), std::nullopt);
  // The raster and the mask fill a tile each; the image item is its pixels.
  constexpr uint64_t kTile = 256 * 256 * 4;
  const uint64_t one_layer = 2 * kTile + 4 * 3 * 4;
  EXPECT_EQ(stored_pixels_bytes(doc), 2 * one_layer);
  doc.layers[0].raster_origin = {250, -10};  // now across four tiles
  EXPECT_EQ(stored_pixels_bytes(doc), 2 * one_layer + 3 * kTile);
  EXPECT_GT(usable_memory_bytes(), uint64_t{1} << 30);
  EXPECT_EQ(default_memory_budget(), usable_memory_bytes() / 2);
}

// A decoded layer picture is held in whole tiles: a 16² picture costs a
// 256² tile, and one across a tile corner four of them.
TEST(DocumentMemory, LayerPicturesCountTheTilesTheyFill) {
  constexpr uint64_t kTile = 256 * 256 * 4;
  struct Case {
    uint32_t width, height;
    IVec2 origin;
    uint64_t tiles;
  };
  const Case cases[] = {
      {16, 16, {0, 0}, 1},       {16, 16, {240, 0}, 1},     {16, 16, {250, 250}, 4},
      {256, 256, {0, 0}, 1},     {256, 256, {-256, 512}, 1}, {257, 1, {-1, 0}, 2},
      {1, 1, {-1, -1}, 1},       {300, 20, {-100, 0}, 2},   {16896, 16896, {0, 0}, 66 * 66},
      {0, 16, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.origin.x) + "," + std::to_string(c.origin.y));
    EXPECT_EQ(raster_tiles_bytes(c.width, c.height, c.origin), c.tiles * kTile);
  }
}

// A project's layer pictures are counted from its text before it is parsed,
// each on tile corners, the fewest tiles any origin gives it: never more
// than the parsed document's own count, and what decides whether pictures
// are decoded while the rest is read.
TEST(DocumentMemory, PicturesAreCountedFromTheTextBeforeItIsParsed) {
  constexpr uint64_t kTile = 256 * 256 * 4;
  testing::TempFolder dir;
  Document doc;
  doc.size = {1000, 1000};
  doc.layers.emplace_back("a", 1);
  doc.layers[0].raster_png = real_png(16, 16);
  doc.layers[0].raster_origin = {250, 250};  // four tiles once parsed
  doc.layers[0].mask_png = real_png(300, 20);
  doc.layers.emplace_back("b", 2);
  doc.layers[1].raster_png = png_header_claiming(49153, 1);  // past its guard
  doc.layers[1].texts.push_back(TextItem{.id = 3, .pos = {0, 0}, .text = "\"iVBOR", .size = 9});
  const std::string path = dir / "pictures.json";
  ASSERT_TRUE(write_project_file(path, doc));
  const auto text = read_whole_file(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(png_texts_tiles_bytes(*text), 3 * kTile);
  EXPECT_EQ(stored_pixels_bytes(doc), 6 * kTile);
  EXPECT_EQ(png_texts_tiles_bytes(""), 0u);
}

// A few kilobytes of project whose opaque 16896 × 16896 raster and mask need
// 2.2 GB once decoded, and composing them on an 8000² page 0.5 GB more, and
// showing the page 0.3 GB more.
TEST(DocumentMemory, OpeningRefusesADocumentOverTheBudget) {
  testing::TempFolder dir;
  Document doc;
  doc.size = {8000, 8000};
  doc.layers.emplace_back("big", 1);
  doc.layers[0].raster_png = png_header_claiming(16896, 16896);
  doc.layers[0].mask_png = doc.layers[0].raster_png;
  const std::string path = dir / "big.json";
  ASSERT_TRUE(write_project_file(path, doc));

  set_current_language(Language::En);
  auto refused = open_project(path, uint64_t{1} << 30);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Project too large for this computer's memory (2992 MB needed, 1024 MB available)");
  set_current_language(Language::Fr);
  EXPECT_EQ(open_project(path, uint64_t{1} << 30).error(),
            "Projet trop lourd pour la mémoire de cet ordinateur (2992 Mo nécessaires, 1024 Mo "
            "disponibles)");
  auto opened = open_project(path, uint64_t{3} << 30);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->layers[0].raster_png, doc.layers[0].raster_png);
  EXPECT_TRUE(open_project(path, 0)) << "no budget known: no check";
}

// The file itself is asked for before a byte of it is read: twice its size,
// for the bytes and the tree parsed from them.
TEST(DocumentMemory, OpeningAsksForTheFileBeforeReadingIt) {
  testing::TempFolder dir;
  Document doc;
  doc.size = {16, 16};
  doc.layers.emplace_back("notes", 1);
  doc.layers[0].name.assign(3 << 20, 'x');
  const std::string path = dir / "long.json";
  ASSERT_TRUE(write_project_file(path, doc));

  set_current_language(Language::En);
  auto refused = open_project(path, uint64_t{5} << 20);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Project too large for this computer's memory (7 MB needed, 5 MB available)");
  auto opened = open_project(path, uint64_t{8} << 20);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->layers[0].name.size(), size_t{3} << 20);
  set_current_language(Language::Fr);
}

// Composing counts one image per layer that draws something: eight empty
// 8000² layers need only the composite, eight layers of one stroke each
// need nine images; a layer at half opacity has the page shown composed,
// from a texture with its mip levels.
TEST(DocumentMemory, OpeningCountsWhatComposingNeeds) {
  testing::TempFolder dir;
  set_current_language(Language::En);
  for (bool strokes : {false, true}) {
    SCOPED_TRACE(strokes ? "a stroke per layer" : "empty layers");
    Document doc;
    doc.size = {8000, 8000};
    for (uint64_t id = 1; id <= 8; ++id) {
      doc.layers.emplace_back("l", id);
      if (strokes)
        doc.layers.back().strokes.push_back(Stroke{.id = 100 + id, .points = {{{1, 1}, 2}}});
    }
    doc.layers[3].opacity = 0.5f;
    constexpr uint64_t kPage = uint64_t{8000 * 8000 * 4};
    const uint64_t needed = (strokes ? 9 * kPage : kPage) + kPage + kPage / 3;
    EXPECT_EQ(document_open_bytes(doc), needed);
    const std::string path = dir / "layers.json";
    ASSERT_TRUE(write_project_file(path, doc));
    auto opened = open_project(path, uint64_t{1} << 30);
    if (strokes) {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(),
                "Project too large for this computer's memory (2523 MB needed, 1024 MB available)");
    } else {
      EXPECT_TRUE(opened) << opened.error();
    }
  }
}

}  // namespace
}  // namespace morv
