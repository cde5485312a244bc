// The Export as… submenu's body inside an open popup on a headless toolkit
// context: its rows, their hover texts, and what each entry does.
#include "ui/menus/export_as_menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/files/export_preview.hpp"
#include "app/jobs/long_job.hpp"
#include "model/image.hpp"
#include "platform/gui/texture_store.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;
using testing::UiDriver;

// The submenu's body in a popup standing in for the File menu's submenu.
class ExportMenu {
 public:
  // The draw callback captures this object's address, so the menu must stay where it was built.
  // The first frame opens the popup and the second draws it for real, since Dear ImGui hides an
  // auto-sized popup while it measures it on its first frame.
  ExportMenu() {
    ui.app().textures = textures;
    ui.alone = [this] {
      // Opens once per request. Opening on every frame would bring the popup back after an entry
      // had closed it, and open() could not turn false.
      if (first_) ImGui::OpenPopup("export");
      first_ = false;
      // Taken before the entries run, so the frame in which an entry closes the popup still counts
      // as open. That is why the tests draw one more frame before they check open().
      open_ = ImGui::BeginPopup("export");
      if (open_) {
        export_as_menu(ui.app());
        ImGui::EndPopup();
      }
    };
    ui.frame();
    ui.frame();
  }
  // Arms the one-shot opening again after an entry has closed the popup, then draws the same two
  // frames as the constructor.
  void reopen() {
    first_ = true;
    ui.frame();
    ui.frame();
  }
  bool open() const { return open_; }

  UiDriver ui;
  std::shared_ptr<FakeTextureStore> textures = std::make_shared<FakeTextureStore>();

 private:
  bool first_ = true;
  bool open_ = false;
};

TEST(ExportAsMenu, RowsInOrderWithTheirHoverTexts) {
  for (Language lang : {Language::Fr, Language::En}) {
    ExportMenu menu;
    set_current_language(lang);
    // The constructor drew its frames before the language was set, so one more is needed for the
    // rows to carry the new labels.
    menu.ui.frame();
    const bool fr = lang == Language::Fr;
    const std::vector<std::string> rows = {fr ? "Qualité JPEG :" : "JPEG quality:",
                                           "PNG", "JPEG", "WebP", "GIF", "PDF",
                                           fr ? "SVG (vectoriel)" : "SVG (vector)",
                                           fr ? "PDF (vectoriel)" : "PDF (vector)"};
    // A negative start lets the first row pass even at y 0. From then on each row must begin
    // strictly lower than the one before, which proves the order.
    float previous = -1.0f;
    for (const std::string& row : rows) {
      SCOPED_TRACE(row);
      const RecordedWidget w = menu.ui.find(row);
      EXPECT_GT(w.min_y, previous);
      previous = w.min_y;
    }
    struct Hover {
      std::string row;
      std::string text;
    };
    // rows[7] is the vector PDF entry in the current language, with the quality label counted as
    // row 0.
    const Hover hovers[] = {
        {"GIF", fr ? "Ouvre l'aperçu avant export" : "Opens the export preview"},
        {rows[7], fr ? "Texte et formes restent nets à toute résolution (police standard, sans "
                       "dégradés/texte courbe)"
                     : "Text and shapes stay crisp at any resolution (standard font, no "
                       "gradients/curved text)"},
    };
    for (const Hover& h : hovers) {
      SCOPED_TRACE(h.row);
      menu.ui.hover(h.row);
      EXPECT_EQ(menu.ui.widgets().hover_text(), h.text);
    }
  }
}

TEST(ExportAsMenu, TheQualitySliderLeavesTheMenuOpen) {
  ExportMenu menu;
  menu.ui.hover("Qualité JPEG :");
  EXPECT_EQ(menu.ui.widgets().hover_text(), "S'applique aussi au JPEG embarqué dans le PDF");
  const RecordedWidget slider = menu.ui.find("Qualité JPEG :");
  // One pixel inside the left edge falls at the low end of the slider, hence the quality of 1.
  menu.ui.click_at(slider.min_x + 1.0f, slider.centre_y());
  EXPECT_EQ(menu.ui.app().jpeg_quality, 1);
  menu.ui.frame();
  EXPECT_TRUE(menu.open());
}

TEST(ExportAsMenu, PictureEntriesOpenThePreview) {
  ExportMenu menu;
  App& app = menu.ui.app();
  // The page is 40 by 30 and the image box 6 by 4, so the preview's width alone tells a whole-page
  // export from a cropped one.
  app.document.size = {40, 30};
  ImageItem image;
  image.id = 9;
  image.pos = {10, 5};
  image.size = {6, 4};
  // A single source pixel stretched over the 6 by 4 box: the preview's size has to follow the box,
  // not the pixel data.
  image.pixels = make_pixels(1, 1, {200, 0, 0, 255});
  app.document.layers[0].images.push_back(image);
  app.selection.insert(9);

  // With one element selected: cropped to its box.
  menu.ui.click("PNG");
  finish_export_preview(app);
  ASSERT_TRUE(app.export_preview);
  EXPECT_EQ(app.export_preview->format, ExportFormat::Png);
  EXPECT_TRUE(app.export_preview->selection_only);
  EXPECT_EQ(app.export_preview->width, 6u);
  EXPECT_EQ(app.export_preview->height, 4u);
  menu.ui.frame();
  EXPECT_FALSE(menu.open()) << "the entry closes the menu";

  // Without a selection: the whole picture; the old preview's texture went.
  app.selection.clear();
  menu.reopen();
  // Counted after the menu is back and just before the click, so releases made while redrawing the
  // menu don't blur the expected one.
  const size_t releases = menu.textures->releases.size();
  menu.ui.click("JPEG");
  finish_export_preview(app);
  ASSERT_TRUE(app.export_preview);
  EXPECT_EQ(app.export_preview->format, ExportFormat::Jpg);
  EXPECT_FALSE(app.export_preview->selection_only);
  EXPECT_EQ(app.export_preview->width, 40u);
  EXPECT_EQ(menu.textures->releases.size(), releases + 1);
  EXPECT_TRUE(menu.textures->find(kExportPreviewTexture)) << "the new texture is kept";

  // A document that cannot be rendered.
  app.document.size = {0, 5};
  menu.reopen();
  menu.ui.click("GIF");
  finish_export_preview(app);
  // The JPEG preview was still set before this click, so this also checks that a failed render
  // leaves no older preview behind.
  EXPECT_FALSE(app.export_preview);
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(app.status.message, "Échec du rendu à l'export.");
}

TEST(ExportAsMenu, VectorEntriesWriteToTheDesktop) {
  ExportMenu menu;
  App& app = menu.ui.app();
  const std::string desktop = *menu.ui.env().home_folder() + "/Desktop";
  fs::create_directories(desktop);
  menu.ui.click("SVG (vectoriel)");
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << *app.status.message;
  EXPECT_TRUE(app.status.message->starts_with("SVG enregistré : " + desktop + "/Morvantine-"));
  menu.ui.frame();
  EXPECT_FALSE(menu.open());
  menu.reopen();
  menu.ui.click("PDF (vectoriel)");
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << *app.status.message;
  EXPECT_TRUE(
      app.status.message->starts_with("PDF vectoriel enregistré : " + desktop + "/Morvantine-"));
  EXPECT_TRUE(app.status.message->ends_with("-vector.pdf"));
  // One SVG and one PDF. The empty braces make the end iterator, so the distance is the number of
  // entries; the folder has to start out empty, and a leftover temporary file would make it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(desktop), {}), 2);
}

}  // namespace
}  // namespace morv
