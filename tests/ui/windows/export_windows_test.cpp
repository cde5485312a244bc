// The Export preview and Export multiple sizes windows through the whole
// per-frame step on a headless toolkit context.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/files/export_preview.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

constexpr const char* kPreviewTitle = "Aperçu de l'export";
constexpr const char* kMultiTitle = "Exporter en plusieurs tailles";

class ExportWindowsTest : public ::testing::Test {
 protected:
  // The 4:1 page is chosen against the preview's size: 400 × 100 scaled by 0.55 gives the 220 × 55
  // image checked in the first test. Tests that need another page size overwrite it before
  // drawing.
  ExportWindowsTest() {
    App& app = ui.app();
    app.file_dialogs = dialogs;
    app.textures = textures;
    app.document.size = {400, 100};
  }
  void settle() {
    for (int i = 0; i < 3; ++i) ui.frame();
  }
  float width(std::string_view window) {
    const RecordedWidget w = ui.find(window);
    return w.max_x - w.min_x;
  }
  // Serves as the count of rebuilds: a finished preview uploads its picture once, so an unchanged
  // number means nothing was encoded again.
  size_t preview_uploads() const { return textures->upload_count(kExportPreviewTexture); }
  // Opening only starts the encoding; finish_export_preview completes it, and the window is then
  // drawn until it is stable. An ASSERT that fails here leaves this helper but not the calling
  // test, which would carry on without a preview.
  void open_preview(ExportFormat format) {
    ASSERT_TRUE(open_export_preview(ui.app(), format, false));
    finish_export_preview(ui.app());
    ASSERT_TRUE(ui.app().export_preview);
    settle();
  }

  UiDriver ui;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::shared_ptr<FakeTextureStore> textures = std::make_shared<FakeTextureStore>();
  testing::TempFolder dir;
};

TEST_F(ExportWindowsTest, PreviewRebuildsOnAFormatClickAndOnAReleasedQualitySlider) {
  App& app = ui.app();
  open_preview(ExportFormat::Png);
  EXPECT_GE(width(kPreviewTitle), 280.0f);
  const RecordedWidget image = ui.find("export_preview_image");
  EXPECT_FLOAT_EQ(image.max_x - image.min_x, 220.0f);
  EXPECT_FLOAT_EQ(image.max_y - image.min_y, 55.0f);
  EXPECT_TRUE(ui.shown(export_preview_label(*app.export_preview)));
  for (const char* format : {"PNG", "JPEG", "WebP", "GIF", "PDF"}) {
    EXPECT_TRUE(ui.shown(format, kPreviewTitle)) << format;
  }
  // The quality row belongs to formats that use JPEG compression, so it is absent for PNG and
  // appears after the JPEG click below.
  EXPECT_FALSE(ui.shown("Qualité JPEG :"));
  EXPECT_TRUE(ui.shown("Exporter…", kPreviewTitle));
  EXPECT_TRUE(ui.shown("Annuler", kPreviewTitle));
  // With nothing selected the box is disabled, but its hover text still works and gives the
  // reason.
  EXPECT_FALSE(ui.find("Exporter uniquement la sélection").enabled);
  ui.hover("Exporter uniquement la sélection");
  EXPECT_EQ(ui.widgets().hover_text(), "Aucune sélection active");

  // Frames without a change rebuild nothing.
  size_t uploads = preview_uploads();
  settle();
  EXPECT_EQ(preview_uploads(), uploads);

  // The click's own frame (the last of ui.click) starts the rebuild.
  ui.click("JPEG", kPreviewTitle);
  // The format changes at the click itself, while the new bytes and picture arrive only once the
  // job is finished on the next line.
  EXPECT_EQ(app.export_preview->format, ExportFormat::Jpg);
  finish_export_preview(app);
  EXPECT_EQ(preview_uploads(), uploads + 1);
  settle();
  // More frames must not start a second rebuild for the same change.
  EXPECT_EQ(preview_uploads(), uploads + 1);

  // Dragging the quality slider rebuilds once, on release.
  const std::vector<uint8_t> at_90 = app.export_preview->bytes;
  const RecordedWidget slider = ui.find("Qualité JPEG :");
  uploads = preview_uploads();
  // The pointer first hovers without the button, so that the press on the next frame lands on a
  // slider that is already hovered.
  ui.pointer_frame(slider.centre_x(), slider.centre_y(), false);
  ui.pointer_frame(slider.centre_x(), slider.centre_y(), true);
  ui.pointer_frame(slider.min_x + 1.0f, slider.centre_y(), true);
  ui.pointer_frame(slider.min_x + 2.0f, slider.centre_y(), true);
  // The value follows the pointer while the button is held, down to nearly the left end of the
  // track, but no picture is built for the values on the way.
  EXPECT_LT(app.jpeg_quality, 10);
  EXPECT_EQ(preview_uploads(), uploads);
  // Released at the same spot as the last move, so the release alone sets off the rebuild and the
  // quality stays what it was.
  ui.pointer_frame(slider.min_x + 2.0f, slider.centre_y(), false);
  finish_export_preview(app);
  EXPECT_EQ(preview_uploads(), uploads + 1);
  const std::vector<uint8_t> at_low = app.export_preview->bytes;
  // The upload count shows that a rebuild ran; the differing bytes show that it used the new
  // quality.
  EXPECT_NE(at_low, at_90);
  EXPECT_TRUE(ui.shown(export_preview_label(*app.export_preview)));

  // Export saves the bytes of the quality shown.
  dialogs->script(dir / "low.jpg");
  settle();
  // Exporting takes the bytes already in the preview, so no job has to be finished here. The
  // window closes and its texture is dropped in the same click.
  ui.click("Exporter…", kPreviewTitle);
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  const auto saved = read_whole_file(dir / "low.jpg");
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::vector<uint8_t>(saved->begin(), saved->end()), at_low);
  EXPECT_EQ(app.status.message, "JPEG enregistré : " + dir / "low.jpg");
}

TEST_F(ExportWindowsTest, PreviewSelectionOnlyCancelAndClose) {
  App& app = ui.app();
  // The item gives the selection a bounding box of 20 × 30, which the preview must take as its
  // size in place of the 400 × 100 page.
  app.document.layers[0].images.push_back(ImageItem{.id = 40, .pos = {10, 10}, .size = {20, 30}});
  app.selection.insert(40);
  open_preview(ExportFormat::Png);
  ui.hover("Exporter uniquement la sélection");
  EXPECT_EQ(ui.widgets().hover_text(), "Limite l'export à la boîte englobante de la sélection");
  ui.click("Exporter uniquement la sélection");
  finish_export_preview(app);
  ASSERT_TRUE(app.export_preview);
  EXPECT_TRUE(app.export_preview->selection_only);
  EXPECT_EQ(app.export_preview->width, 20u);
  EXPECT_EQ(app.export_preview->height, 30u);

  // Clearing the status here lets the check at the end show that neither Cancel nor the close
  // button leaves a message.
  app.status = {};
  settle();
  ui.click("Annuler", kPreviewTitle);
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  // Cancel has closed the first preview, so a second one is needed to try the title bar's close
  // button.
  open_preview(ExportFormat::Gif);
  ui.click_close(kPreviewTitle);
  EXPECT_FALSE(app.export_preview);
  EXPECT_FALSE(textures->find(kExportPreviewTexture));
  EXPECT_FALSE(app.status.message);
  EXPECT_TRUE(dialogs->calls.empty());
}

TEST_F(ExportWindowsTest, MultiSizeBodyRowsProfilesAndRun) {
  App& app = ui.app();
  // Each row's label is computed from the page: 0.5 × 1280 by 0.5 × 800 reads 640×400.
  app.document.size = {1280, 800};
  app.multi_size_export_open = true;
  settle();
  EXPECT_GE(width(kMultiTitle), 300.0f);
  for (const char* text :
       {"Format :", "Tailles à exporter :", "0.5× (640×400)", "1× (1280×800)", "2× (2560×1600)",
        "3× (3840×2400)", "Largeur personnalisée (px) :", "Profils d'export nommés :",
        "Un seul dossier sera demandé pour tous les fichiers.", "PNG", "PDF", "Exporter…",
        "Annuler", "Enregistrer"}) {
    EXPECT_TRUE(ui.shown(text, kMultiTitle)) << text;
  }
  EXPECT_FALSE(ui.shown("Qualité JPEG :"));
  ui.click("PDF", kMultiTitle);
  EXPECT_EQ(app.export_format, ExportFormat::Pdf);
  settle();
  // PDF shows the JPEG quality as well, so the row is not tied to the JPEG format alone.
  EXPECT_TRUE(ui.shown("Qualité JPEG :"));

  // The width field is drawn at all times but only takes input once its box is ticked.
  EXPECT_FALSE(ui.find("custom_width").enabled);
  EXPECT_FLOAT_EQ(ui.find("custom_width").max_x - ui.find("custom_width").min_x, 70.0f);
  ui.click("Largeur personnalisée (px) :");
  EXPECT_TRUE(app.custom_enabled);
  settle();
  EXPECT_TRUE(ui.find("custom_width").enabled);

  // Only an unusable custom width left: the window stays open.
  ui.click("1× (1280×800)");
  // The 1× and 2× rows start ticked, so these two clicks turn them off. Only the custom row
  // remains ticked, without a width that can be used, and the export is refused.
  ui.click("2× (2560×1600)");
  settle();
  ui.click("Exporter…", kMultiTitle);
  EXPECT_EQ(app.status.message, "Aucune taille sélectionnée.");
  EXPECT_TRUE(app.multi_size_export_open);

  // A profile saved from the field, applied and deleted from its row.
  ui.click("profile_name");
  ui.type("Web");
  settle();
  ui.click("Enregistrer", kMultiTitle);
  EXPECT_EQ(app.status.message, "Profil d'export enregistré.");
  ASSERT_EQ(app.export_profiles.size(), 1u);
  EXPECT_EQ(app.export_profiles[0].name, "Web");
  settle();
  EXPECT_TRUE(ui.shown("Web", kMultiTitle));
  // The profile was saved while PDF was chosen. Moving to PNG first makes the return to PDF proof
  // that applying it did something.
  ui.click("PNG", kMultiTitle);
  settle();
  ui.click("apply_profile:Web");
  EXPECT_EQ(app.export_format, ExportFormat::Pdf);
  settle();
  ui.hover("delete_profile:Web");
  EXPECT_EQ(ui.widgets().hover_text(), "Supprimer");
  ui.click("delete_profile:Web");
  EXPECT_TRUE(app.export_profiles.empty());

  // Export with one size writes it into the chosen folder and closes.
  app.document.size = {64, 40};
  // The labels carry the computed sizes, so the rows have to be redrawn for the new page before
  // "1× (64×40)" can be found.
  settle();
  ui.click("1× (64×40)");
  // The custom row is still ticked from above; turning it off leaves 1× as the only size, hence
  // one file.
  ui.click("Largeur personnalisée (px) :");
  settle();
  dialogs->script(dir.path());
  ui.click("Exporter…", kMultiTitle);
  finish_long_job(app);
  // The format is PDF because the applied profile set it, and deleting that profile afterwards did
  // not take it back.
  EXPECT_EQ(app.status.message, "1 fichiers exportés (PDF).");
  EXPECT_FALSE(app.multi_size_export_open);
  // The pixel size is part of the file name, which keeps several sizes apart in the one chosen
  // folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Morvantine-64x40.pdf"));

  app.multi_size_export_open = true;
  settle();
  ui.click("Annuler", kMultiTitle);
  EXPECT_FALSE(app.multi_size_export_open);
}

}  // namespace
}  // namespace morv
