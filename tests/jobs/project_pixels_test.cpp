// A project's pictures decoded on the cores while the file is still read:
// many layers at once, so that the decodes, the reader and the hand-over of
// their rasters overlap (the thread checker's build runs this), and a cancel
// in the middle of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "format/document_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "platform/os/file_io.hpp"
#include "support/deadline.hpp"
#include "support/temp_folder.hpp"
#include "jobs/work_progress.hpp"

namespace morv {
namespace {

// Eight layers, each with a raster of its own colours and every other one
// with a mask.
Document layered_document() {
  Document doc;
  doc.size = {600, 400};
  for (uint64_t id = 1; id <= 8; ++id) {
    Layer& layer = doc.layers.emplace_back("Calque " + std::to_string(id), id);
    for (int32_t y = 0; y < 300; y += 3) {
      for (int32_t x = 0; x < 520; x += 5) {
        layer.raster.set_pixel(x, y, 0xff000000u | uint32_t(id * 31 + x * 7 + y * 13));
      }
    }
    if (id % 2 == 0) {
      Raster mask;
      mask.set_pixel(static_cast<int32_t>(id), 10, 0xffffffffu);
      layer.mask = mask;
    }
  }
  doc.next_layer_id = 9;
  EXPECT_TRUE(encode_document_pixels(doc));
  return doc;
}

std::string write_layered_project(const testing::TempFolder& dir) {
  const std::string path = dir / "layers.json";
  const std::string text = write_document_json(layered_document(), Layout::Compact);
  EXPECT_TRUE(write_file_atomically(path, text));
  return path;
}

TEST(ProjectPixels, EveryLayerDecodedOnTheCoresMatchesItsStoredPicture) {
  testing::TempFolder dir;
  const std::string path = write_layered_project(dir);
  auto stored = open_project(path);
  // The page is told before the pictures are handed over, for the caller
  // to get ready to show it; a page without pictures is not told.
  std::optional<Size2u> told;
  auto opened = open_project_with_pixels(path, default_memory_budget(), {},
                                         [&](Size2u page) { told = page; });
  ASSERT_TRUE(stored && opened);
  EXPECT_EQ(told, (Size2u{600, 400}));
  const std::string plain = dir / "plain.json";
  Document drawn;
  drawn.size = {300, 200};
  drawn.layers.emplace_back("Calque", 1);
  ASSERT_TRUE(write_file_atomically(plain, write_document_json(drawn, Layout::Compact)));
  told.reset();
  ASSERT_TRUE(open_project_with_pixels(plain, default_memory_budget(), {},
                                       [&](Size2u page) { told = page; }));
  EXPECT_FALSE(told);
  ASSERT_EQ(opened->layers.size(), 8u);
  for (size_t i = 0; i < opened->layers.size(); ++i) {
    SCOPED_TRACE(i);
    const Layer& from = stored->layers[i];
    const Layer& layer = opened->layers[i];
    auto raster = raster_from_png_base64(from.raster_png, from.raster_origin);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(layer.raster_png.empty());
    EXPECT_EQ(layer.raster, *raster);
    if (!from.mask_png.empty()) {
      auto mask = raster_from_png_base64(from.mask_png, from.mask_origin);
      ASSERT_TRUE(mask && layer.mask);
      EXPECT_EQ(*layer.mask, *mask);
    }
  }
}

// The pictures are decoded over the file's bytes while the reader goes on:
// an error met after them is placed by the text as it was read (a decoded
// PNG holds line feeds of its own, from its first bytes on).
TEST(ProjectPixels, ADamagedProjectIsPlacedByTheTextAsRead) {
  const std::string text = write_document_json(layered_document(), Layout::Pretty);
  const size_t last_visible = text.rfind("\"visible\": true");
  ASSERT_NE(last_visible, std::string::npos);
  struct Damage {
    const char* what;
    std::string text;
  };
  const Damage damages[] = {
      {"a bad value in the last layer, after seven pictures",
       std::string(text).replace(last_visible + 11, 4, "tru")},
      {"a character after the document", text + "\n\n,"},
      {"the end cut", text.substr(0, text.size() - 3)},
  };
  testing::TempFolder dir;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const std::string path = dir / "damaged.json";
    ASSERT_TRUE(write_file_atomically(path, damage.text));
    ReadError as_read;
    ASSERT_FALSE(read_document_json(damage.text, &as_read));
    ASSERT_GT(as_read.line, 30u);
    auto opened = open_project_with_pixels(path);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find(as_read.to_string()), std::string::npos) << opened.error();
  }
}

TEST(ProjectPixels, ACancelWhileThePicturesDecodeEndsTheOpen) {
  testing::TempFolder dir;
  const std::string path = write_layered_project(dir);
  {
    WorkProgress work;
    work.cancel();
    EXPECT_FALSE(open_project_with_pixels(path, default_memory_budget(), {&work}));
  }
  // From another thread once the reading is under way: the open ends either
  // way, with every decode finished or dropped before it returns.
  WorkProgress work;
  std::thread canceller([&] {
    testing::wait_until([&] { return work.permille() >= 100; });
    work.cancel();
  });
  auto opened = open_project_with_pixels(path, default_memory_budget(), {&work});
  work.set_permille(1000);
  canceller.join();
  if (opened) {
    EXPECT_EQ(opened->layers.size(), 8u);
  }
}

}  // namespace
}  // namespace morv
