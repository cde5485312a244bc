// The Histogram, LUT and Perspective windows through the whole per-frame
// step on a headless toolkit context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_dialogs.hpp"
#include "support/temp_folder.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Each fixture test opens one window by setting its flag on the App, runs frames through the
// UiDriver, then checks both the recorded widgets and the App state that the window changed.
// Clicks go through click(), which runs frames before and after, because widgets are found where
// they were last drawn. LUT import and apply run as long jobs, so their results are read only
// after finish_long_job. The corner-name test stands apart from the fixture and builds a driver
// for each size and language.
class ImageLookWindowsTest : public ::testing::Test {
 protected:
  // Both members are already built when this body runs, and the App shares ownership of the fake,
  // so a test can still script answers through dialogs later.
  ImageLookWindowsTest() { ui.app().file_dialogs = dialogs; }
  void settle() {
    for (int i = 0; i < 3; ++i) ui.frame();
  }
  // The second settle lets the effect of the click reach the recorded widgets, so a shown() or
  // find() right after it sees the new rows.
  void click(std::string_view label, std::string_view window = {}) {
    settle();
    ui.click(label, window);
    settle();
  }
  float width(std::string_view window) {
    const RecordedWidget w = ui.find(window);
    return w.max_x - w.min_x;
  }
  // Four opaque RGBA pixels make a 2×2 image drawn at 20×20. Selecting it by id 40 is what makes
  // the windows use it. Red starts at 200, so a LUT that maps everything to black visibly changes
  // the first byte.
  void add_image() {
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {200, 10, 10, 255});
    App& app = ui.app();
    app.document.layers[0].images.push_back(
        ImageItem{.id = 40, .pos = {10, 10}, .size = {20, 20}, .pixels = make_pixels(2, 2, px)});
    app.selection.insert(40);
  }

  UiDriver ui;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(ImageLookWindowsTest, PerspectiveWindowRows) {
  ui.app().perspective_open = true;
  settle();
  EXPECT_GE(width("◪ Perspective"), 280.0f);
  EXPECT_TRUE(ui.shown("S'applique à l'image sélectionnée (outil Sélection)"));
  for (const char* row : {"Haut-gauche", "Haut-droit", "Bas-droit", "Bas-gauche"}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(ui.shown(std::string(row) + " X"));
    EXPECT_TRUE(ui.shown(std::string(row) + " Y"));
  }
  // The four rows' sliders are distinct widgets: a drag moves one offset.
  const RecordedWidget slider = ui.find("Haut-droit X");
  // The drag takes four frames: arrive with the button up, press at the centre, move while held,
  // release. The end point stays 2 px inside the right edge so that the pointer is still on the
  // slider.
  ui.pointer_frame(slider.centre_x(), slider.centre_y(), false);
  ui.pointer_frame(slider.centre_x(), slider.centre_y(), true);
  ui.pointer_frame(slider.max_x - 2.0f, slider.centre_y(), true);
  ui.pointer_frame(slider.max_x - 2.0f, slider.centre_y(), false);
  // Index 1 is the top-right corner. The other two checks show that neither another corner nor the
  // same corner's Y moved with it.
  EXPECT_GT(ui.app().perspective_corners[1].x, 0.3f);
  EXPECT_EQ(ui.app().perspective_corners[0].x, 0.0f);
  EXPECT_EQ(ui.app().perspective_corners[1].y, 0.0f);
  // No image has been added or selected, so Apply can only ask for a selection.
  click("Appliquer", "◪ Perspective");
  EXPECT_EQ(ui.app().status.message, "Sélectionne une image (outil Sélection).");
  click("Réinitialiser", "◪ Perspective");
  EXPECT_EQ(ui.app().perspective_corners[1].x, 0.0f);
  click("Fermer", "◪ Perspective");
  EXPECT_FALSE(ui.app().perspective_open);
}

// No corner name runs under its sliders, in either language, at a roomy and
// at a small window size.
TEST(PerspectiveWindow, CornerNamesEndBeforeTheirSliders) {
  struct Case {
    float width, height;
    Language language;
  };
  for (const Case c : {Case{1100, 760, Language::En}, Case{1100, 760, Language::Fr},
                       Case{700, 500, Language::En}, Case{700, 500, Language::Fr}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.language == Language::En ? " en" : " fr"));
    UiDriver ui(std::string("{}"), c.width, c.height);
    // Set after the driver is built and before its first frame, so that every row measured below
    // was laid out in this case's language.
    set_current_language(c.language);
    ui.app().perspective_open = true;
    for (int i = 0; i < 4; ++i) ui.frame();
    const bool en = c.language == Language::En;
    for (const char* name : {en ? "Top-left" : "Haut-gauche", en ? "Top-right" : "Haut-droit",
                             en ? "Bottom-right" : "Bas-droit", en ? "Bottom-left" : "Bas-gauche"}) {
      SCOPED_TRACE(name);
      const RecordedWidget label = ui.find(name);
      const RecordedWidget x = ui.find(std::string(name) + " X");
      // The name must end strictly before the X slider begins, and the row's last slider must
      // still end inside the window width, which matters most at 700.
      EXPECT_LT(label.max_x, x.min_x);
      EXPECT_LE(ui.find(std::string(name) + " Y").max_x, c.width);
    }
  }
}

TEST_F(ImageLookWindowsTest, LutWindowImportsAndApplies) {
  testing::TempFolder dir;
  // A table of size 2 needs 2×2×2 = 8 entries. All are black, so whatever colour goes in, 0 comes
  // out.
  std::string table = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 8; ++i) table += "0 0 0\n";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the import reads it. The extra dot in the name checks that only the last extension is dropped:
  // "teal.v2".
  std::ofstream(dir / "teal.v2.cube") << table;
  ui.app().lut_open = true;
  settle();
  EXPECT_GE(width("🎞 LUT (.cube)"), 280.0f);
  EXPECT_TRUE(ui.shown("Aucune LUT chargée."));
  EXPECT_TRUE(ui.shown("Intensité"));
  EXPECT_FALSE(ui.find("Appliquer").enabled);
  ui.hover("Appliquer");
  EXPECT_EQ(ui.widgets().hover_text(), "Applique à l'image sélectionnée (outil Sélection)");
  // The answer has to be queued before the click that opens the dialog.
  dialogs->script(dir / "teal.v2.cube");
  // The read is held before it hands its table, so that the frames after the
  // click show what the window does while it runs, however fast the machine.
  const std::filesystem::path gate = dir / "gate";
  std::filesystem::create_directory(gate);
  std::ofstream(gate / "after") << "";
  FakeEnv gated;
  gated.set("MORV_JOB_GATE", gate.string());
  // The App keeps a plain pointer to this local, and the fixture's App outlives it, so the process
  // environment is put back before the test ends. The swap comes before the click because the
  // click starts the job.
  ui.app().env = &gated;
  click("Importer…");
  EXPECT_FALSE(ui.app().loaded_lut) << "read and parsed by a job";
  // Removing the file releases the job. This has to come before finish_long_job, which would
  // otherwise wait on a job that is still held.
  std::filesystem::remove(gate / "after");
  finish_long_job(ui.app());
  ui.app().env = &process_env();
  settle();
  EXPECT_EQ(ui.app().status.message, "LUT chargée « teal.v2 ».");
  EXPECT_TRUE(ui.shown("LUT chargée : teal.v2"));
  add_image();
  click("Appliquer");
  finish_long_job(ui.app());
  EXPECT_EQ(ui.app().status.message, "LUT appliquée « teal.v2 ».");
  // The first pixel's red was 200 and the black table takes it to 0.
  EXPECT_EQ(ui.app().document.layers[0].images[0].pixels->bytes[0], 0);
  click("Fermer");
  EXPECT_FALSE(ui.app().lut_open);
}

TEST_F(ImageLookWindowsTest, HistogramWindowSourcesAndPlot) {
  ui.app().histogram_open = true;
  settle();
  EXPECT_GE(width("📊 Histogramme"), 280.0f);
  EXPECT_TRUE(ui.shown("Canevas entier (aucune image sélectionnée) :"));
  const RecordedWidget plot = ui.find("histogram plot");
  EXPECT_EQ(plot.max_x - plot.min_x, 256.0f);
  EXPECT_EQ(plot.max_y - plot.min_y, 100.0f);
  EXPECT_FALSE(ui.find("👁 Avant (maintenir)").enabled);
  ui.hover("👁 Avant (maintenir)");
  EXPECT_EQ(ui.widgets().hover_text(), "Maintiens le clic pour voir l'état avant la dernière action");
  // A selected image becomes the source, so the whole-canvas heading goes while the plot stays.
  add_image();
  settle();
  EXPECT_FALSE(ui.shown("Canevas entier (aucune image sélectionnée) :"));
  EXPECT_TRUE(ui.shown("histogram plot"));
  // Both changes are needed: with the image still selected the histogram would be taken from it,
  // and the empty canvas would not be reached.
  ui.app().document.size = {0, 0};
  ui.app().selection.clear();
  settle();
  EXPECT_TRUE(ui.shown("Impossible de calculer l'histogramme."));
  click("Fermer");
  EXPECT_FALSE(ui.app().histogram_open);
}

}  // namespace
}  // namespace morv
