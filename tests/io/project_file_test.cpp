// Project files: the reader's refusals, the atomic write of an indented copy
// with version 1, and the round trip.
#include "io/project_file.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "model/image_size.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

struct LanguageGuard {
  explicit LanguageGuard(Language language) { set_current_language(language); }
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

Document sample_document() {
  Document doc;
  doc.size = {640, 480};
  doc.layers.emplace_back("Fond", 1);
  doc.layers.emplace_back("Dessin é", 2);
  doc.layers[1].strokes.push_back(Stroke{
      .id = 3, .points = {{{10, 20}, 4}, {{30, 40}, 5}}, .color = {200, 10, 10, 255}, .z = 1});
  doc.layers[1].raster.set_pixel(5, 7, 0xff00ff00u);
  doc.layers[0].raster.set_pixel(-300, 900, 0x80102030u);
  doc.active_layer = 1;
  doc.next_layer_id = 3;
  doc.next_z = 2.0;
  doc.guides.push_back({true, 12.5f});
  EXPECT_TRUE(encode_document_pixels(doc));
  return doc;
}

Status write_text(const std::string& path, const std::string& text) {
  return write_file_atomically(path, text);
}

TEST(OpenProject, RefusalsNameTheirCause) {
  testing::TempFolder dir;
  Document doc = sample_document();
  const std::string valid = write_document_json(doc, Layout::Compact);
  auto with_size = [&](uint32_t w, uint32_t h) {
    Document d = doc;
    d.size = {w, h};
    return write_document_json(d, Layout::Compact);
  };
  const std::string size_label = "taille de document invalide : ";
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: the path is left missing
    std::string expected;
  };
  const Case cases[] = {
      {"folder", std::nullopt, std::string("fichier illisible : ") + std::strerror(EISDIR)},
      {"missing", std::nullopt, std::string("fichier illisible : ") + std::strerror(ENOENT)},
      {"trailing", valid + " x",
       "projet JSON invalide : trailing characters at line 1 column " +
           std::to_string(valid.size() + 2)},
      {"empty size", with_size(0, 0), size_label + check_image_size(0, 0).error()},
      {"too wide", with_size(16385, 10), size_label + check_image_size(16385, 10).error()},
      {"too many pixels", with_size(10000, 6401),
       size_label + check_image_size(10000, 6401).error()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    if (std::string(c.name) == "folder") {
      ASSERT_TRUE(create_folders(path));
    }
    if (c.content) {
      ASSERT_TRUE(write_text(path, *c.content));
    }
    auto opened = open_project(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.expected);
  }
}

TEST(OpenProject, VersionCheckAfterTheParse) {
  testing::TempFolder dir;
  Document doc = sample_document();
  doc.format_version = 2;
  ASSERT_TRUE(write_text(dir / "v2.json", write_document_json(doc, Layout::Pretty)));
  {
    LanguageGuard fr(Language::Fr);
    EXPECT_EQ(open_project(dir / "v2.json").error(),
              "ce projet a été créé par une version plus récente de Morvantine (v2 > v1)");
  }
  {
    LanguageGuard en(Language::En);
    EXPECT_EQ(open_project(dir / "v2.json").error(),
              "this project was created by a newer version of Morvantine (v2 > v1)");
    // A newer file this reader cannot parse is invalid JSON, not a newer version.
    ASSERT_TRUE(write_text(dir / "v9.json", R"({"format_version":9,"layers":7})"));
    EXPECT_EQ(open_project(dir / "v9.json").error().rfind("invalid project JSON : ", 0), 0u);
  }

  // Version 0 opens as held; an absent version reads as 1.
  doc.format_version = 0;
  const std::string v0 = write_document_json(doc, Layout::Compact);
  ASSERT_TRUE(write_text(dir / "v0.json", v0));
  auto opened = open_project(dir / "v0.json");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->format_version, 0u);
  std::string absent = v0;
  const std::string key = ",\"format_version\":0";
  ASSERT_NE(absent.find(key), std::string::npos);
  absent.erase(absent.find(key), key.size());
  ASSERT_TRUE(write_text(dir / "absent.json", absent));
  opened = open_project(dir / "absent.json");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->format_version, 1u);
}

// The pictures decoded as the file is read: each layer ends as the install's
// own decoding would leave it from the text open_project gives, a raster
// (or mask) and no text, or, when that decoding fails, the text byte for
// byte. Texts this reader decodes over the file's bytes and then gives back
// (an origin off the tiles' corners, a picture whose data is damaged) come
// back unchanged.
TEST(OpenProject, PicturesDecodedAsReadMatchTheInstallsDecoding) {
  testing::TempFolder dir;
  Document base = sample_document();
  const StoredText picture = base.layers[0].raster_png;
  std::string damaged = picture.str();
  // Inside the PNG's data, past its header: a base64 text still, no longer
  // a sound picture.
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  ASSERT_FALSE(raster_from_png_base64(damaged, {0, 0}));
  // Two tiles wide.
  Raster two_tiles;
  two_tiles.set_pixel(0, 0, 0xff0000ffu);
  two_tiles.set_pixel(300, 10, 0x80ff0000u);
  auto wide = raster_to_png(two_tiles);
  ASSERT_TRUE(wide);
  struct Case {
    const char* name;
    StoredText raster;
    IVec2 origin;
    bool decoded_as_read;
    bool mask = false;
    bool in_frame = false;
  };
  const Case cases[] = {
      {"at its tile box", picture, base.layers[0].raster_origin, true},
      {"at the top left", wide->png_base64, {0, 0}, true},
      {"off the tiles' corners", picture, {3, -5}, false},
      {"past 32-bit coordinates", wide->png_base64, {2147483392, 0}, false},
      {"as a mask", picture, {256, 256}, true, true},
      {"in a frame", wide->png_base64, {-256, 0}, true, false, true},
      {"damaged data", StoredText(damaged), {0, 0}, false},
      {"not base64", StoredText(std::string(64, '@')), {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = base;
    Layer& layer = doc.layers[0];
    layer.raster = Raster();
    layer.raster_png = c.mask ? StoredText() : c.raster;
    layer.raster_origin = c.origin;
    layer.mask_png = c.mask ? c.raster : StoredText();
    layer.mask_origin = c.origin;
    if (c.in_frame) doc.frames.push_back({{layer}, 100});
    const std::string path = dir / "p.json";
    ASSERT_TRUE(write_text(path, write_document_json(doc, Layout::Pretty)));
    auto read = open_project(path);
    auto opened = open_project_with_pixels(path);
    ASSERT_TRUE(read && opened);
    std::vector<std::pair<Layer*, Layer*>> pairs{{&read->layers[0], &opened->layers[0]}};
    if (c.in_frame) pairs.push_back({&read->frames[0].layers[0], &opened->frames[0].layers[0]});
    for (auto [stored, decoded] : pairs) {
      StoredText& text = c.mask ? stored->mask_png : stored->raster_png;
      const IVec2 origin = c.mask ? stored->mask_origin : stored->raster_origin;
      auto expected = raster_from_png_base64(text, origin);
      const StoredText& left = c.mask ? decoded->mask_png : decoded->raster_png;
      if (c.decoded_as_read) {
        ASSERT_TRUE(expected);
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(c.mask ? *decoded->mask : decoded->raster, *expected);
      } else {
        // Given back to the install's decoding, unchanged.
        EXPECT_EQ(left.str(), text.str());
        EXPECT_TRUE(decoded->raster.empty() && !decoded->mask);
      }
    }
  }
}

TEST(WriteProjectFile, IndentedCopyWithVersionOneReadsBackEqual) {
  testing::TempFolder dir;
  Document doc = sample_document();
  doc.format_version = 0;
  const std::string path = dir / "p.json";
  ASSERT_TRUE(write_project_file(path, doc));
  EXPECT_EQ(doc.format_version, 0u) << "only the copy is changed";

  Document expected = doc;
  expected.format_version = 1;
  const std::string bytes = *read_whole_file(path);
  EXPECT_EQ(bytes, write_document_json(expected, Layout::Pretty));
  EXPECT_EQ(bytes.back(), '}');

  auto opened = open_project(path);
  ASSERT_TRUE(opened) << opened.error();
  // Stored fields: the document read writes the same bytes.
  EXPECT_EQ(write_document_json(*opened, Layout::Pretty), bytes);
  EXPECT_EQ(opened->format_version, 1u);
}

TEST(WriteProjectFile, AFailedWriteLeavesTheOldFile) {
  testing::TempFolder dir;
  ASSERT_TRUE(write_text(dir / "old.json", "old bytes"));
  // A folder in place of the file: the rename fails after the data was written.
  ASSERT_TRUE(create_folders(dir / "taken.json/inner"));
  const Status into_folder = write_project_file(dir / "taken.json", sample_document());
  ASSERT_FALSE(into_folder);
  EXPECT_EQ(into_folder.error(), std::strerror(EISDIR));
  // A path crossing a regular file.
  EXPECT_EQ(write_project_file(dir / "old.json/x.json", sample_document()).error(),
            std::strerror(ENOTDIR));
  EXPECT_EQ(*read_whole_file(dir / "old.json"), "old bytes");
}

}  // namespace
}  // namespace morv
