/*
 * Drives the export preview from opening to saving, against a fake texture store, fake dialogs and
 * a fake clock. open_export_preview starts a background build, poll_export_preview or
 * finish_export_preview lands its bytes and texture in app.export_preview, and save_export_preview
 * takes one step of the window's input: export, cancel, close or changed options. The tests
 * compare the landed bytes with a direct encode_image call and count uploads and releases to see
 * which builds reached the screen. The last test holds a build at a job gate to act while it is
 * still running.
 */
#include "app/files/export_preview.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/gestures/area_selection.hpp"
#include "base/i18n.hpp"
#include "io/picture_encode.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"
#include "support/deadline.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using morv::testing::TempFolder;

// Puts French back even when an ASSERT leaves the test early; the status texts expected in the
// other tests are French.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

class ExportPreviewTest : public ::testing::Test {
 protected:
  ExportPreviewTest() {
    app.document.size = {32, 12};
    app.document_background = {30, 60, 90, 255};
    Raster& raster = app.document.layers[0].raster;
    // These two pixels are written out again in expected_bytes, so position and colour have to
    // change in both places. They differ from each other so that a crop can be recognised by its
    // first and last pixel.
    raster.set_pixel(10, 5, pack_rgba(200, 10, 20, 255));
    raster.set_pixel(20, 5, pack_rgba(10, 220, 20, 255));
    // The fixture and the App share these fakes, so a test can script the dialog and read the
    // uploads while the App uses them.
    app.textures = textures;
    app.file_dialogs = dialogs;
    clock.wall = 1700000000.9;
    app.clock = &clock;
  }

  // Selects one element (an image without pixels) whose box is (x0, y0)–(x1, y1).
  void select_box(float x0, float y0, float x1, float y1) {
    // The image has no pixels and draws nothing, which is why expected_bytes can leave it out. The
    // id given to the selection must be the image's own, or no box would be found.
    app.document.layers[0].images.push_back(
        ImageItem{.id = 77, .pos = {x0, y0}, .size = {x1 - x0, y1 - y0}});
    app.selection.insert(77);
  }

  // What encode_image makes of the flattened document's rectangle.
  std::vector<uint8_t> expected_bytes(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h,
                                      ExportFormat format) {
    // Builds the rectangle by hand from the fixture's known pixels, without the compositor, so a
    // wrong crop or flatten cannot hide in the expected value too. It holds only for the fixture's
    // drawing, and it encodes with the jpeg_quality the App has at the time of the call.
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

  // Opens the preview and waits for its build; null when it did not come.
  const ExportPreview* open_built(ExportFormat format, bool selection_only) {
    // Null covers both a build refused at once and one that ended with the window closed. The
    // pointer leads into app.export_preview, so it must not be used after a step that closes the
    // preview or opens another.
    if (!open_export_preview(app, format, selection_only)) return nullptr;
    finish_export_preview(app);
    return app.export_preview ? &*app.export_preview : nullptr;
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
  // A box grows outwards to whole pixels, then is clipped to the 32 × 12 page. From 10.2 to 20.1
  // gives columns 10 up to 21, so 11 wide, and 5.7 to 6.0 gives row 5 alone. The box from (-3, 4)
  // to (12.5, 40) becomes columns 0 up to 13 and rows 4 up to 12, so 13 × 8. A box with nothing on
  // the page falls back to the whole picture.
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
    // Checks the set-up itself: the selection has the very box of the case, or none, before the
    // preview is asked to crop to it.
    ASSERT_EQ(compute_selection_bounds(app), c.box);
    const ExportPreview* preview = open_built(ExportFormat::Jpg, c.selection_only);
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->preparing);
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
    // Only the first case is 11 wide. Its crop runs from x = 10 to x = 20 on row 5, so it begins
    // with the one painted pixel and ends with the other. Both are opaque, so premultiplying would
    // not alter their values.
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
  const ExportPreview* preview = open_built(ExportFormat::Png, false);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 1000u);
  const FakeTextureStore::Upload* upload = textures->last_upload(kExportPreviewTexture);
  ASSERT_NE(upload, nullptr);
  // Only the texture is reduced, here by 0.44: 1000 × 250 becomes 440 × 110. The preview still
  // reports the full width, as that is the size of the encoded picture.
  EXPECT_EQ(upload->width, 440u);
  EXPECT_EQ(upload->height, 110u);

  app.document.size = {0, 5};
  // Counted before the second opening, to show that a document of zero width uploads nothing and
  // only leaves an error in the status.
  const size_t uploads = textures->uploads.size();
  EXPECT_FALSE(open_built(ExportFormat::Png, false));
  EXPECT_EQ(textures->uploads.size(), uploads);
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(app.status.message, "Échec du rendu à l'export.");
}

TEST(ExportPreviewText, ShownSizeAndEncodedSize) {
  struct Size {
    uint32_t w, h;
    float shown_w, shown_h;
  };
  // The longer side is brought down to 220 and the other follows: 4000 × 1000 is scaled by 0.055
  // to 220 × 55, and 220 × 300 becomes 220 × 220 / 300 = 161.33 wide. Pictures that already fit
  // are not enlarged.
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
  // Sizes are in units of 1024 with a floor of 1 Ko. Halves go to the even number: 2560 bytes are
  // 2.5 and give 2, 3584 are 3.5 and give 4. The change to Mo depends on the byte count, not the
  // rounded text, so 1048575 still reads 1024 Ko.
  for (const Bytes b :
       {Bytes{0, "1 Ko"}, Bytes{300, "1 Ko"}, Bytes{2560, "2 Ko"}, Bytes{3584, "4 Ko"},
        Bytes{1048575, "1024 Ko"}, Bytes{1048576, "1.0 Mo"}, Bytes{5500000, "5.2 Mo"}}) {
    SCOPED_TRACE(b.bytes);
    EXPECT_EQ(encoded_size_text(b.bytes), b.text);
  }
  ExportPreview preview;
  preview.width = 640;
  preview.height = 480;
  // The label needs only the number of bytes, so their content does not matter here.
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
    ASSERT_TRUE(open_built(ExportFormat::Webp, false));
    // Copied because saving closes the preview and its bytes go with it.
    const std::vector<uint8_t> bytes = app.export_preview->bytes;
    const size_t releases = textures->releases.size();
    dialogs->script(c.answer);
    save_export_preview(app, {.format = ExportFormat::Webp, .export_clicked = true});
    // The window closes and its texture is released once whatever the outcome, so a cancelled
    // dialog or a failed write does not bring the user back to the preview.
    EXPECT_FALSE(app.export_preview);
    EXPECT_EQ(textures->releases.size(), releases + 1);
    EXPECT_FALSE(textures->find(kExportPreviewTexture));
    ASSERT_TRUE(app.status.message);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the path or
    // the reason for the failure comes after it.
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
  // The clock stands at 1700000000.9, so this would end in 1 if the seconds were rounded.
  EXPECT_EQ(dialogs->calls[0].default_name, "Morvantine-1700000000.webp");
  EXPECT_EQ(dialogs->calls[0].filters, (std::vector<FileFilter>{{"WebP", {"webp"}}}));

  set_current_language(Language::En);
  ASSERT_TRUE(open_built(ExportFormat::Gif, false));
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
  // A default step has to agree with the preview opened below, PNG and the whole document. Any
  // difference counts as a change of options and starts a rebuild, as the last two cases do.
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
    ASSERT_TRUE(open_built(ExportFormat::Png, false));
    // Counted after the opening, so that its own upload, and anything released for a preview kept
    // from the case before, stays out of the differences.
    const size_t uploads = textures->uploads.size();
    const size_t releases = textures->releases.size();
    save_export_preview(app, c.step);
    finish_export_preview(app);
    EXPECT_EQ(app.export_preview.has_value(), c.kept);
    EXPECT_EQ(textures->uploads.size(), uploads + c.new_uploads);
    EXPECT_EQ(textures->releases.size(), releases + (c.kept ? 0 : 1));
    // Neither closing the window nor rebuilding leaves a message, unlike cancelling the file
    // dialog, which reports "Export annulé.".
    EXPECT_FALSE(app.status.message);
    if (c.kept) {
      EXPECT_EQ(app.export_preview->format, c.step.format);
      EXPECT_EQ(app.export_preview->selection_only, c.step.selection_only);
    }
  }
  EXPECT_TRUE(dialogs->calls.empty());

  // A rebuild that cannot render closes the window without a word.
  ASSERT_TRUE(open_built(ExportFormat::Png, false));
  // The change of format below is what starts the rebuild; the document has no size by then. A
  // first opening reports such a failure as an error, but a rebuild does not.
  app.document.size = {0, 0};
  save_export_preview(app, {.format = ExportFormat::Jpg});
  finish_export_preview(app);
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  EXPECT_FALSE(app.status.message);
}

TEST_F(ExportPreviewTest, AReleasedQualitySliderChangesTheBytesThatAreSaved) {
  TempFolder dir;
  app.jpeg_quality = 90;
  ASSERT_TRUE(open_built(ExportFormat::Jpg, false));
  const std::vector<uint8_t> before = app.export_preview->bytes;
  // The slider changes the App's quality directly, so the preview lags behind it until a step says
  // the slider was released. That avoids an encode for each position passed during the drag.
  app.jpeg_quality = 5;
  save_export_preview(app, {.format = ExportFormat::Jpg});  // dragging: nothing yet
  EXPECT_FALSE(app.export_preview->preparing);
  EXPECT_EQ(app.export_preview->bytes, before);
  save_export_preview(app, {.format = ExportFormat::Jpg, .quality_released = true});
  finish_export_preview(app);
  EXPECT_NE(app.export_preview->bytes, before);
  // expected_bytes reads the quality of 5 set above, so this shows the rebuild used the new value,
  // not just that the bytes differ.
  EXPECT_EQ(app.export_preview->bytes, expected_bytes(0, 0, 32, 12, ExportFormat::Jpg));
}

// The build runs on a snapshot with a compositor cache and text services of
// its own: the bytes saved are those the interface thread's flatten encodes,
// on a document where every stage of the compositor has work.
TEST_F(ExportPreviewTest, TheBytesAreThoseOfTheAppsOwnFlattenEncoded) {
  Document& doc = app.document;
  doc.size = {64, 40};
  Layer drawn("Drawn", 2);
  drawn.strokes.push_back(Stroke{.id = 3,
                                 .points = {{{4, 30}, 3}, {{60, 8}, 5}},
                                 .color = {20, 40, 200, 255},
                                 .base_width = 6.0f,
                                 .z = 1.0});
  drawn.texts.push_back(TextItem{.id = 4, .pos = {6, 4}, .text = "Ab", .size = 18.0f, .z = 2.0});
  drawn.opacity = 0.6f;
  drawn.blend = BlendMode::Multiply;
  Layer levels("Levels", 3);
  levels.adjustment = Adjustment::Levels{.black = 20, .white = 230, .gamma = 1.4f};
  Layer blur("Blur", 4);
  blur.adjustment = Adjustment::GaussianBlur{.radius = 2.5f};
  doc.layers.push_back(std::move(drawn));
  doc.layers.push_back(std::move(levels));
  doc.layers.push_back(std::move(blur));
  // Keeps the next id above the 2, 3 and 4 given to the layers here.
  doc.next_layer_id = 5;
  const Rgba page = app.document_background;
  // The reference goes through the App's own compositor cache and text services, and is flattened
  // once for the five formats, as the document does not change between them.
  const FlatImage flat = *flatten_document_rgba(app.compositor_cache, document_text(app), doc,
                                                Rgb{page[0], page[1], page[2]});
  for (const ExportFormat format : {ExportFormat::Png, ExportFormat::Jpg, ExportFormat::Webp,
                                    ExportFormat::Gif, ExportFormat::Pdf}) {
    SCOPED_TRACE(std::string(export_format_display_name(format)));
    const ExportPreview* preview = open_built(format, false);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->bytes,
              *encode_image(flat.width, flat.height, flat.bytes, format, app.jpeg_quality));
  }
}

// A build held before handing its picture over (as the window scripts hold
// it) shows the window preparing; what the user does meanwhile acts on the
// build, never on a stale picture.
TEST_F(ExportPreviewTest, WhatTheUserDoesWhileABuildRuns) {
  TempFolder gate;
  // While this file exists a job that has done its work waits before handing over the result;
  // removing it lets the job go on.
  ASSERT_TRUE(write_file_atomically(gate / "after", ""));
  FakeEnv env;
  env.set("MORV_JOB_GATE", gate.path());
  app.env = &env;
  const auto release = [&] { std::filesystem::remove(gate / "after"); };
  // Polls until no build is running, including dropped ones that the preview no longer waits for.
  // Checks that nothing landed late mean something only after this.
  const auto wound_down = [&] {
    return testing::step_until([&] { return app.export_preview_jobs.running() == 0; },
                               [&] { poll_export_preview(app); });
  };

  ASSERT_TRUE(open_export_preview(app, ExportFormat::Png, false));
  // One poll with the gate closed must land nothing: the window is there, but without bytes or
  // texture.
  poll_export_preview(app);
  ASSERT_TRUE(app.export_preview);
  EXPECT_TRUE(app.export_preview->preparing);
  EXPECT_TRUE(app.export_preview->bytes.empty());
  EXPECT_EQ(app.export_preview->width, 32u) << "the size is known before the picture";
  EXPECT_EQ(app.export_preview->height, 12u);
  EXPECT_EQ(app.export_preview->texture, 0u);

  // Export… has nothing to save yet.
  save_export_preview(app, {.format = ExportFormat::Png, .export_clicked = true});
  ASSERT_TRUE(app.export_preview);
  EXPECT_TRUE(dialogs->calls.empty());

  // Another format: the PNG build, finished but held, is dropped; the GIF
  // one is shown, and only it was uploaded.
  save_export_preview(app, {.format = ExportFormat::Gif});
  EXPECT_EQ(app.export_preview->format, ExportFormat::Gif);
  EXPECT_TRUE(app.export_preview->preparing);
  // Opens the gate for both builds at once, so the dropped PNG could still arrive before or after
  // the GIF.
  release();
  finish_export_preview(app);
  ASSERT_TRUE(app.export_preview);
  EXPECT_FALSE(app.export_preview->preparing);
  EXPECT_EQ(app.export_preview->bytes, expected_bytes(0, 0, 32, 12, ExportFormat::Gif));
  EXPECT_EQ(textures->upload_count(kExportPreviewTexture), 1u);
  ASSERT_TRUE(wound_down());
  // Asked again once the PNG build has ended too: a late landing would have made this 2.
  EXPECT_EQ(textures->upload_count(kExportPreviewTexture), 1u);

  // A rebuild keeps the picture of the same size on screen; Cancel drops
  // the build with the window, and nothing of it lands.
  ASSERT_TRUE(write_file_atomically(gate / "after", ""));
  save_export_preview(app, {.format = ExportFormat::Jpg});
  EXPECT_TRUE(app.export_preview->preparing);
  // The texture is still that of the GIF build, shown until the JPEG one lands.
  EXPECT_NE(app.export_preview->texture, 0u);
  save_export_preview(app, {.format = ExportFormat::Jpg, .cancel_clicked = true});
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  // Cancel stops the wait at once, though the held build may still be running; wound_down then
  // lets it end and shows that its result is discarded.
  EXPECT_FALSE(app.export_preview_jobs.awaiting());
  release();
  ASSERT_TRUE(wound_down());
  EXPECT_FALSE(app.export_preview);
  EXPECT_EQ(textures->upload_count(kExportPreviewTexture), 1u);
  EXPECT_FALSE(app.status.message);
}

}  // namespace
}  // namespace morv
