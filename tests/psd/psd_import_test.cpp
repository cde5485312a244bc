// PSD import on files written by other programs (ImageMagick, ag-psd; see
// fixtures/) compared with those programs' own pixels, the layer-less file,
// the refusals, and crafted files that must be refused before any large
// allocation.
#include "io/psd_import.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "model/image_size.hpp"
#include "psd/psd_test_writer.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using test::raw_channel;
using test::TestChannel;
using test::TestLayer;
using test::TestPsd;
using test::write_test_psd;
using testing::TempFolder;

std::string fixture(const std::string& name) { return std::string(MORV_PSD_FIXTURES) + "/" + name; }

std::vector<uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(fixture(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Result<Document> import_fixture(const std::string& name) {
  return import_psd_bytes(read_fixture(name));
}

// ImageMagick's own reading of frame `index` of a fixture, as RGBA8.
std::vector<uint8_t> magick_rgba(const std::string& name, int index) {
  const std::string command =
      "convert '" + fixture(name) + "[" + std::to_string(index) + "]' -depth 8 rgba:-";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<uint8_t> out;
  if (!pipe) return out;
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  return out;
}

const std::vector<uint8_t>& pixels_of(const Layer& layer) { return layer.images.at(0).pixels->bytes; }

TEST(PsdImport, ImageMagickLayersMatchItsOwnReading) {
  Result<Document> doc = import_fixture("rgb.psd");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->size, (Size2u{100, 80}));
  ASSERT_EQ(doc->layers.size(), 2u);
  EXPECT_EQ(doc->active_layer, 1u);
  struct Case {
    const char* name;
    Vec2 pos;
    Vec2 size;
  };
  const Case cases[] = {{"Rouge", {10, 20}, {40, 30}}, {"Bleu", {-5, 60}, {50, 20}}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    const Layer& layer = doc->layers[i];
    EXPECT_EQ(layer.name, cases[i].name);
    // ImageMagick writes its blend key reversed ("mron"): unknown, so Normal.
    EXPECT_EQ(layer.blend, BlendMode::Normal);
    EXPECT_EQ(layer.opacity, 1.0f);
    ASSERT_EQ(layer.images.size(), 1u);
    EXPECT_EQ(layer.images[0].pos, cases[i].pos);
    EXPECT_EQ(layer.images[0].size, cases[i].size);
    EXPECT_EQ(pixels_of(layer), magick_rgba("rgb.psd", static_cast<int>(i) + 1));
  }
}

// Raw and zip layers equal the PackBits ones. ImageMagick's 16-bit writer
// runs its transparency rows one byte past their end (cut at the row's end
// here, as it does itself), so 16-bit layers are held to its own reading.
TEST(PsdImport, EveryCompressionAndDepthGivesTheSamePixels) {
  Result<Document> rle = import_fixture("rgb.psd");
  ASSERT_TRUE(rle) << rle.error();
  struct Case {
    const char* name;
    bool same_as_rle;
    int tolerance;
  };
  for (const Case& c : {Case{"rgb_raw.psd", true, 0}, Case{"rgb_zip.psd", true, 0},
                        Case{"rgb16.psd", false, 1}}) {
    SCOPED_TRACE(c.name);
    Result<Document> other = import_fixture(c.name);
    ASSERT_TRUE(other) << other.error();
    ASSERT_EQ(other->layers.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const auto& ours = pixels_of(other->layers[i]);
      const std::vector<uint8_t> theirs = magick_rgba(c.name, static_cast<int>(i) + 1);
      ASSERT_EQ(ours.size(), theirs.size());
      for (size_t k = 0; k < ours.size(); ++k)
        ASSERT_LE(std::abs(ours[k] - theirs[k]), c.tolerance) << "byte " << k;
      if (c.same_as_rle) {
        EXPECT_EQ(ours, pixels_of(rle->layers[i]));
      }
    }
  }
}

TEST(PsdImport, GreyLayersComeOutGrey) {
  Result<Document> doc = import_fixture("grey.psd");
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ(doc->layers.size(), 1u);
  const auto& rgba = pixels_of(doc->layers[0]);
  EXPECT_EQ(rgba, magick_rgba("grey.psd", 1));
  bool varied = false;
  for (size_t k = 0; k < rgba.size(); k += 4) {
    ASSERT_EQ(rgba[k], rgba[k + 1]);
    ASSERT_EQ(rgba[k], rgba[k + 2]);
    varied |= rgba[k] != rgba[0];
  }
  EXPECT_TRUE(varied);
}

std::vector<uint8_t> formula_rgba(uint32_t width, uint32_t height,
                                  std::array<int, 4> (*pixel)(int, int)) {
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int v : pixel(static_cast<int>(x), static_cast<int>(y)))
        out.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
  return out;
}

TEST(PsdImport, AgPsdFileKeepsLayerPropertiesAndDropsGroups) {
  Result<Document> doc = import_fixture("ag_psd.psd");
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_EQ(doc->layers.size(), 4u);
  const Layer& fond = doc->layers[0];
  const Layer& rouge = doc->layers[1];
  const Layer& cache = doc->layers[2];
  const Layer& vide = doc->layers[3];
  EXPECT_EQ(fond.name, "Fond");
  EXPECT_EQ(rouge.name, "Rouge");
  EXPECT_EQ(cache.name, "Caché");  // only the Unicode name holds the accent
  EXPECT_EQ(vide.name, "Vide");
  EXPECT_FLOAT_EQ(rouge.opacity, 128.0f / 255.0f);
  EXPECT_EQ(rouge.blend, BlendMode::Multiply);
  EXPECT_FALSE(rouge.clip);
  EXPECT_TRUE(rouge.visible);
  EXPECT_FALSE(cache.visible);
  EXPECT_EQ(cache.blend, BlendMode::Darken);
  EXPECT_TRUE(vide.images.empty());

  EXPECT_EQ(pixels_of(fond), formula_rgba(64, 48, [](int x, int y) {
              return std::array<int, 4>{x * 4, y * 5, 200, 255};
            }));
  EXPECT_EQ(pixels_of(rouge), formula_rgba(20, 10, [](int x, int y) {
              return std::array<int, 4>{255, x * 10, y * 20, 128 + x * 4};
            }));
  EXPECT_EQ(pixels_of(cache), formula_rgba(16, 12, [](int x, int y) {
              return std::array<int, 4>{x * 16, 255 - y * 20, 7, 255};
            }));
  EXPECT_EQ(rouge.images[0].pos, (Vec2{8, 6}));
  EXPECT_EQ(cache.images[0].pos, (Vec2{30, 20}));

  // Ids from one counter, layer before its image.
  const uint64_t ids[] = {fond.id, fond.images[0].id, rouge.id, rouge.images[0].id,
                          cache.id, cache.images[0].id, vide.id};
  for (uint64_t i = 0; i < 7; ++i) EXPECT_EQ(ids[i], i + 1);
  EXPECT_EQ(doc->next_layer_id, 5u);
  EXPECT_EQ(doc->next_z, 8.0);
  EXPECT_EQ(doc->active_layer, 3u);
  EXPECT_EQ(doc->format_version, 1u);
  // Everything else as a new layer has it.
  Layer expected = rouge;
  Layer fresh("Rouge", rouge.id);
  fresh.opacity = rouge.opacity;
  fresh.blend = rouge.blend;
  fresh.images = rouge.images;
  EXPECT_EQ(expected, fresh);
}

// A zlib stream of one stored block, so the tests need no compressor.
std::vector<uint8_t> stored_zlib(uint16_t compression, const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  const auto n = static_cast<uint16_t>(data.size());
  std::vector<uint8_t> out = {0, static_cast<uint8_t>(compression), 0x78, 0x01, 0x01,
                              static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)};
  out.insert(out.end(), data.begin(), data.end());
  for (uint32_t v : {b >> 8, b, a >> 8, a}) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Prediction undone on bytes (8 bits) and on big-endian samples (16 bits);
// 16-bit layers also found where some writers keep them, in an 'Lr16' block.
TEST(PsdImport, ZipPredictionAndDeepLayerBlock) {
  struct Case {
    const char* name;
    uint16_t depth;
    bool lr16;
    std::vector<uint8_t> stored_differences;
  };
  const Case cases[] = {
      {"8 bits", 8, false, {10, 240, 11}},
      {"16 bits", 16, false, {0x10, 0x00, 0x70, 0x00, 0x7f, 0xff}},
      {"16 bits in Lr16", 16, true, {0x10, 0x00, 0x70, 0x00, 0x7f, 0xff}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPsd psd;
    psd.depth = c.depth;
    psd.layers_in_lr16 = c.lr16;
    TestLayer layer;
    layer.right = 3;
    layer.bottom = 1;
    layer.channels = {{0, stored_zlib(3, c.stored_differences)}};
    psd.layers.push_back(layer);
    Result<Document> doc = import_psd_bytes(write_test_psd(psd));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->layers.size(), 1u);
    const std::vector<uint8_t> expected =
        c.depth == 8 ? std::vector<uint8_t>{10, 10, 10, 255, 250, 250, 250, 255, 5, 5, 5, 255}
                     : std::vector<uint8_t>{16, 16, 16, 255, 128, 128, 128, 255, 255, 255, 255, 255};
    EXPECT_EQ(pixels_of(doc->layers[0]), expected);
  }
}

TEST(PsdImport, LayerlessFileGivesOneLayerWithTheMergedImage) {
  TestPsd psd;
  psd.width = 3;
  psd.height = 2;
  psd.channels = 4;
  // Planes R, G, B, A one after another.
  psd.merged = raw_channel({1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60, 7, 8, 9, 7, 8, 9,
                            255, 128, 0, 255, 255, 255});
  const std::vector<uint8_t> expected = {1, 10, 7, 255, 2, 20, 8, 128, 3, 30, 9, 0,
                                         4, 40, 7, 255, 5, 50, 8, 255, 6, 60, 9, 255};
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    Result<Document> doc = import_psd_bytes(write_test_psd(psd));
    set_current_language(Language::Fr);
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->layers.size(), 1u);
    const Layer& layer = doc->layers[0];
    EXPECT_EQ(layer.name, "Calque 1");
    EXPECT_EQ(layer.id, 1u);
    ASSERT_EQ(layer.images.size(), 1u);
    EXPECT_EQ(layer.images[0].id, 1u);
    EXPECT_EQ(layer.images[0].pos, (Vec2{0, 0}));
    EXPECT_EQ(layer.images[0].size, (Vec2{3, 2}));
    EXPECT_EQ(layer.images[0].pixels->bytes, expected);
    EXPECT_EQ(doc->active_layer, 0u);
  }
}

TEST(PsdImport, RefusalsAreInTheInterfaceLanguage) {
  TempFolder folder;
  const std::string text_file = folder.path() + "/notes.psd";
  std::ofstream(text_file) << "Ceci n'est pas une image.\n";
  TestPsd version2;
  version2.version = 2;
  TestPsd too_wide;
  too_wide.width = 30001;
  struct Case {
    const char* name;
    std::string path;
    std::vector<uint8_t> bytes;
    std::string fr, en;  // the whole text, or its start when it ends with " : "
  };
  const std::string missing = std::strerror(ENOENT);
  const std::vector<Case> cases = {
      {"missing", folder.path() + "/absent.psd", {}, "fichier illisible : " + missing,
       "unreadable file : " + missing},
      {"text", text_file, {}, "PSD invalide : ", "Invalid PSD : "},
      {"version 2", folder.path() + "/v2.psd", write_test_psd(version2),
       "PSD invalide : fichier PSB (version 2) non pris en charge",
       "Invalid PSD : PSB file (version 2) not supported"},
      {"30001 wide", folder.path() + "/wide.psd", write_test_psd(too_wide),
       "PSD invalide : dimensions hors de 1 à 30000 pixels",
       "Invalid PSD : dimensions outside 1 to 30000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) std::ofstream(c.path, std::ios::binary).write(
        reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    for (Language language : {Language::Fr, Language::En}) {
      set_current_language(language);
      Result<Document> doc = import_psd(c.path);
      set_current_language(Language::Fr);
      ASSERT_FALSE(doc);
      const std::string& expected = language == Language::En ? c.en : c.fr;
      if (expected.ends_with(" : ")) {
        EXPECT_EQ(doc.error().rfind(expected, 0), 0u) << doc.error();
        EXPECT_GT(doc.error().size(), expected.size());
      } else {
        EXPECT_EQ(doc.error(), expected);
      }
    }
  }
}

TEST(PsdImport, CanvasOverTheGuardGivesTheGuardMessageAlone) {
  TestPsd psd;
  psd.width = 20000;
  psd.height = 100;
  Result<Document> doc = import_psd_bytes(write_test_psd(psd));
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error(), check_image_size(20000, 100).error());
  EXPECT_EQ(doc.error(), "dimensions trop grandes (20000×100, max 16384px)");
}

TEST(PsdImport, ImportedPixelsAreSavedAndReopenEqual) {
  Result<Document> doc = import_fixture("ag_psd.psd");
  ASSERT_TRUE(doc) << doc.error();
  ASSERT_TRUE(encode_document_pixels(*doc));
  TempFolder folder;
  const std::string path = folder.path() + "/psd.json";
  ASSERT_TRUE(write_project_file(path, *doc));
  Result<Document> reopened = open_project(path);
  ASSERT_TRUE(reopened) << reopened.error();
  ASSERT_EQ(reopened->layers.size(), doc->layers.size());
  for (size_t i = 0; i < doc->layers.size(); ++i) {
    ASSERT_EQ(reopened->layers[i].images.size(), doc->layers[i].images.size());
    for (size_t k = 0; k < doc->layers[i].images.size(); ++k) {
      ImageItem& item = reopened->layers[i].images[k];
      EXPECT_FALSE(item.png.empty());
      ASSERT_TRUE(ensure_pixels(item));
      EXPECT_TRUE(same_pixels(item.pixels, doc->layers[i].images[k].pixels));
    }
  }
}

}  // namespace
}  // namespace morv
