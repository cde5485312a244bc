#include "app/files/export_preview.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "app/gestures/area_selection.hpp"
#include "i18n.hpp"
#include "io/picture_encode.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using morv::testing::TempFolder;

struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

class ExportPreviewTest : public ::testing::Test {
 protected:
  ExportPreviewTest() {
    app.document.size = {32, 12};
    app.document_background = {30, 60, 90, 255};
    Raster& raster = app.document.layers[0].raster;
    raster.set_pixel(10, 5, pack_rgba(200, 10, 20, 255));
    raster.set_pixel(20, 5, pack_rgba(10, 220, 20, 255));
    app.textures = textures;
    app.file_dialogs = dialogs;
    clock.wall = 1700000000.9;
    app.clock = &clock;
  }

  // Selects one element (an image without pixels) whose box is (x0, y0)–(x1, y1).
  void select_box(float x0, float y0, float x1, float y1) {
    app.document.layers[0].images.push_back(
        ImageItem{.id = 77, .pos = {x0, y0}, .size = {x1 - x0, y1 - y0}});
    app.selection.insert(77);
  }

  // What encode_image makes of the flattened document's rectangle.
  std::vector<uint8_t> expected_bytes(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h,
                                      ExportFormat format) {
    std::vector<uint8_t> px;
    for (uint32_t y = y0; y < y0 + h; ++y) {
      for (uint32_t x = x0; x < x0 + w; ++x) {
        const Rgba c = x == 10 && y == 5   ? Rgba{200, 10, 20, 255}
                       : x == 20 && y == 5 ? Rgba{10, 220, 20, 255}
                                           : app.document_background;
        px.insert(px.end(), c.begin(), c.end());
      }
    }
    return *encode_image(w, h, px, format, app.jpeg_quality);
  }

  App app;
  std::shared_ptr<FakeTextureStore> textures = std::make_shared<FakeTextureStore>();
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  FakeClock clock;
};

TEST_F(ExportPreviewTest, CropsToTheSelectionBoxOrKeepsTheWholePicture) {
  app.jpeg_quality = 37;
  struct Case {
    const char* name;
    std::optional<SelectionBounds> box;
    bool selection_only;
    uint32_t x0, y0, w, h;
  };
  const Case cases[] = {
      {"box (10.2, 5.7)-(20.1, 6.0)", SelectionBounds{{10.2f, 5.7f}, {20.1f, 6.0f}}, true, 10, 5,
       11, 1},
      {"box wholly outside", SelectionBounds{{40, 20}, {50, 30}}, true, 0, 0, 32, 12},
      {"box over an edge", SelectionBounds{{-3, 4}, {12.5f, 40}}, true, 0, 4, 13, 8},
      {"no selection", std::nullopt, true, 0, 0, 32, 12},
      {"selection not asked for", SelectionBounds{{10, 5}, {12, 6}}, false, 0, 0, 32, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.selection.clear();
    app.document.layers[0].images.clear();
    if (c.box) select_box(c.box->min.x, c.box->min.y, c.box->max.x, c.box->max.y);
    ASSERT_EQ(compute_selection_bounds(app), c.box);
    const std::optional<ExportPreview> preview =
        build_export_preview(app, ExportFormat::Jpg, c.selection_only);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, c.w);
    EXPECT_EQ(preview->height, c.h);
    EXPECT_EQ(preview->selection_only, c.selection_only);
    EXPECT_EQ(preview->format, ExportFormat::Jpg);
    EXPECT_EQ(preview->bytes, expected_bytes(c.x0, c.y0, c.w, c.h, ExportFormat::Jpg));
    // The texture holds the cropped pixels themselves, not a decoded JPEG.
    const FakeTextureStore::Upload* upload = textures->last_upload(kExportPreviewTexture);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(preview->texture, upload->handle);
    EXPECT_EQ(upload->width, c.w);
    EXPECT_EQ(upload->height, c.h);
    EXPECT_EQ(upload->alpha, SourceAlpha::Straight);
    if (c.w == 11) {
      EXPECT_EQ(std::vector<int>(upload->premultiplied.begin(), upload->premultiplied.begin() + 4),
                (std::vector<int>{200, 10, 20, 255}));
      EXPECT_EQ(std::vector<int>(upload->premultiplied.end() - 4, upload->premultiplied.end()),
                (std::vector<int>{10, 220, 20, 255}));
    }
  }
}

TEST_F(ExportPreviewTest, ABigPictureIsUploadedReducedAndANothingToRenderGivesNothing) {
  app.document.size = {1000, 250};
  const std::optional<ExportPreview> preview = build_export_preview(app, ExportFormat::Png, false);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 1000u);
  const FakeTextureStore::Upload* upload = textures->last_upload(kExportPreviewTexture);
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->width, 440u);
  EXPECT_EQ(upload->height, 110u);

  app.document.size = {0, 5};
  const size_t uploads = textures->uploads.size();
  EXPECT_FALSE(build_export_preview(app, ExportFormat::Png, false));
  EXPECT_EQ(textures->uploads.size(), uploads);
}

TEST(ExportPreviewText, ShownSizeAndEncodedSize) {
  struct Size {
    uint32_t w, h;
    float shown_w, shown_h;
  };
  for (const Size s : {Size{4000, 1000, 220, 55}, Size{100, 80, 100, 80},
                       Size{220, 300, 161.33333f, 220}, Size{1, 1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const PreviewDisplaySize d = export_preview_display_size(s.w, s.h);
    EXPECT_FLOAT_EQ(d.width, s.shown_w);
    EXPECT_FLOAT_EQ(d.height, s.shown_h);
  }
  struct Bytes {
    size_t bytes;
    const char* text;
  };
  for (const Bytes b :
       {Bytes{0, "1 Ko"}, Bytes{300, "1 Ko"}, Bytes{2560, "2 Ko"}, Bytes{3584, "4 Ko"},
        Bytes{1048575, "1024 Ko"}, Bytes{1048576, "1.0 Mo"}, Bytes{5500000, "5.2 Mo"}}) {
    SCOPED_TRACE(b.bytes);
    EXPECT_EQ(encoded_size_text(b.bytes), b.text);
  }
  ExportPreview preview;
  preview.width = 640;
  preview.height = 480;
  preview.bytes.resize(2560);
  EXPECT_EQ(export_preview_label(preview), "640 × 480 · ≈ 2 Ko");
}

TEST_F(ExportPreviewTest, ExportSavesTheEncodedBytesWhateverTheDialogSays) {
  LanguageGuard guard;
  TempFolder dir;
  ASSERT_TRUE(write_file_atomically(dir / "file", "x"));
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    const char* status_fr;
    bool error;
  };
  const Case cases[] = {
      {"written", dir / "out.webp", "WebP enregistré : ", false},
      {"cancelled", std::nullopt, "Export annulé.", false},
      // Root ignores a read-only folder; a file where a folder should be
      // fails for everyone.
      {"failed", dir / "file/out.webp", "Échec de l'export : ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.status = {};
    app.export_preview = build_export_preview(app, ExportFormat::Webp, false);
    ASSERT_TRUE(app.export_preview);
    const std::vector<uint8_t> bytes = app.export_preview->bytes;
    const size_t releases = textures->releases.size();
    dialogs->script(c.answer);
    save_export_preview(app, {.format = ExportFormat::Webp, .export_clicked = true});
    EXPECT_FALSE(app.export_preview);
    EXPECT_EQ(textures->releases.size(), releases + 1);
    EXPECT_FALSE(textures->find(kExportPreviewTexture));
    ASSERT_TRUE(app.status.message);
    EXPECT_EQ(app.status.message->rfind(c.status_fr, 0), 0u) << *app.status.message;
    EXPECT_EQ(app.status.error, c.error);
    if (c.answer && !c.error) {
      EXPECT_EQ(*app.status.message, std::string(c.status_fr) + *c.answer);
      const auto written = read_whole_file(*c.answer);
      ASSERT_TRUE(written);
      EXPECT_EQ(std::vector<uint8_t>(written->begin(), written->end()), bytes);
    }
    if (c.error) {
      EXPECT_GT(app.status.message->size(), std::string(c.status_fr).size());
    }
  }
  ASSERT_EQ(dialogs->calls.size(), 3u);
  EXPECT_EQ(dialogs->calls[0].kind, FakeFileDialogs::Kind::Save);
  EXPECT_EQ(dialogs->calls[0].default_name, "Morvantine-1700000000.webp");
  EXPECT_EQ(dialogs->calls[0].filters, (std::vector<FileFilter>{{"WebP", {"webp"}}}));

  set_current_language(Language::En);
  app.export_preview = build_export_preview(app, ExportFormat::Gif, false);
  dialogs->script(dir / "out.gif");
  save_export_preview(app, {.format = ExportFormat::Gif, .export_clicked = true});
  EXPECT_EQ(*app.status.message, "GIF saved : " + dir / "out.gif");
}

TEST_F(ExportPreviewTest, CancelCloseAndRebuilds) {
  struct Case {
    const char* name;
    ExportPreviewStep step;
    bool kept;
    size_t new_uploads;
  };
  const Case cases[] = {
      {"cancel", {.cancel_clicked = true}, false, 0},
      {"close button", {.window_open = false}, false, 0},
      {"nothing changed", {}, true, 0},
      {"format changed", {.format = ExportFormat::Gif}, true, 1},
      {"selection only changed", {.selection_only = true}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.status = {};
    app.export_preview = build_export_preview(app, ExportFormat::Png, false);
    const size_t uploads = textures->uploads.size();
    const size_t releases = textures->releases.size();
    save_export_preview(app, c.step);
    EXPECT_EQ(app.export_preview.has_value(), c.kept);
    EXPECT_EQ(textures->uploads.size(), uploads + c.new_uploads);
    EXPECT_EQ(textures->releases.size(), releases + (c.kept ? 0 : 1));
    EXPECT_FALSE(app.status.message);
    if (c.kept) {
      EXPECT_EQ(app.export_preview->format, c.step.format);
      EXPECT_EQ(app.export_preview->selection_only, c.step.selection_only);
    }
  }
  EXPECT_TRUE(dialogs->calls.empty());

  // A rebuild that cannot render closes the window without a word.
  app.export_preview = build_export_preview(app, ExportFormat::Png, false);
  app.document.size = {0, 0};
  save_export_preview(app, {.format = ExportFormat::Jpg});
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  EXPECT_FALSE(app.status.message);
}

TEST_F(ExportPreviewTest, AReleasedQualitySliderChangesTheBytesThatAreSaved) {
  TempFolder dir;
  app.jpeg_quality = 90;
  app.export_preview = build_export_preview(app, ExportFormat::Jpg, false);
  const std::vector<uint8_t> before = app.export_preview->bytes;
  app.jpeg_quality = 5;
  save_export_preview(app, {.format = ExportFormat::Jpg});  // dragging: nothing yet
  EXPECT_EQ(app.export_preview->bytes, before);
  save_export_preview(app, {.format = ExportFormat::Jpg, .quality_released = true});
  EXPECT_NE(app.export_preview->bytes, before);
  EXPECT_EQ(app.export_preview->bytes, expected_bytes(0, 0, 32, 12, ExportFormat::Jpg));
}

}  // namespace
}  // namespace morv
