// The Image menu, its nested document size submenus and the resize dialog's
// opening, on the headless UI driver.
#include "ui/menus/image_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/jobs/long_job.hpp"
#include "history/history.hpp"
#include "menu_host.hpp"
#include "model/image.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::MenuHost;

// Opens the Image menu alone in a MenuHost, clicks its entries by their visible text and checks
// the document, the history and the status line. Trims, flips and canvas changes run as long jobs,
// so their results are read after finish_long_job; the resize entries only fill app.resize_dialog.
// Choosing an entry closes the menu on the next frame, so a test that needs a second entry calls
// reopen() first.
TEST(ImageMenu, ItemsInOrderWithTwoSeparators) {
  for (Language lang : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(lang));
    MenuHost menu(image_menu);
    set_current_language(lang);
    menu.ui.frame();
    const bool fr = lang == Language::Fr;
    const std::vector<std::string> rows = {
        fr ? "Redimensionner l'image…" : "Resize image…",
        fr ? "Taille du canevas…" : "Canvas size…",
        fr ? "Rogner les bords vides" : "Trim empty borders",
        fr ? "Retourner horizontalement" : "Flip horizontal",
        fr ? "Retourner verticalement" : "Flip vertical",
        fr ? "Taille du document" : "Document size",
    };
    // Six rows give five gaps, gaps[i - 1] being the step from row i - 1 to row i. So gaps[2] runs
    // from Trim to Flip horizontal and gaps[4] from Flip vertical to Document size, while gaps[0]
    // is the plain spacing they are compared with.
    std::vector<float> gaps;
    float previous = 0.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
      const RecordedWidget w = menu.ui.find(rows[i]);
      EXPECT_TRUE(w.enabled) << rows[i];
      if (i > 0) gaps.push_back(w.min_y - previous);
      previous = w.min_y;
    }
    // Separators after Trim and after Flip vertical.
    EXPECT_NEAR(gaps[1], gaps[0], 0.5f);
    EXPECT_GT(gaps[2], gaps[0] + 2.0f);
    EXPECT_NEAR(gaps[3], gaps[0], 0.5f);
    EXPECT_GT(gaps[4], gaps[0] + 2.0f);
  }
}

TEST(ImageMenu, DialogItemsWriteAFreshState) {
  MenuHost menu(image_menu);
  App& app = menu.ui.app();
  menu.ui.click("Taille du canevas…");
  ASSERT_TRUE(app.resize_dialog);
  EXPECT_EQ(app.resize_dialog->mode, ResizeDialogMode::CanvasSize);
  EXPECT_EQ(app.resize_dialog->width, 1280u);
  EXPECT_EQ(app.resize_dialog->height, 800u);
  menu.ui.frame();
  EXPECT_FALSE(menu.open());

  // The user's edits in the open dialog are dropped.
  *app.resize_dialog = ResizeDialogState{77, 66, 2, 0, ResizeDialogMode::CanvasSize, false};
  menu.reopen();
  menu.ui.click("Redimensionner l'image…");
  ASSERT_TRUE(app.resize_dialog);
  // Each field differs from the edited state written above (77, 66, anchor 2 and 0, proportions
  // not kept), so a value carried over from the earlier dialog would fail one of these checks.
  const ResizeDialogState& s = *app.resize_dialog;
  EXPECT_EQ(s.mode, ResizeDialogMode::ResizeImage);
  EXPECT_EQ(s.width, 1280u);
  EXPECT_EQ(s.height, 800u);
  EXPECT_EQ(s.anchor_column, 1);
  EXPECT_EQ(s.anchor_row, 1);
  EXPECT_TRUE(s.keep_proportions);
}

TEST(ImageMenu, FlipsRecordOneSnapshotAndShowTheirLabel) {
  struct Case {
    const char* item;
    int32_t x, y;  // where the pixel at (10, 20) goes
  };
  // On the 1280×800 page a horizontal flip sends x = 10 to 1280 - 1 - 10 = 1269, and a vertical
  // one sends y = 20 to 800 - 1 - 20 = 779; the other coordinate stays.
  for (const Case& c : {Case{"Retourner horizontalement", 1269, 20},
                        Case{"Retourner verticalement", 10, 779}}) {
    SCOPED_TRACE(c.item);
    MenuHost menu(image_menu);
    App& app = menu.ui.app();
    app.document.layers[0].raster.set_pixel(10, 20, pack_rgba(1, 2, 3, 255));
    menu.ui.click(c.item);
    finish_long_job(app);
    EXPECT_EQ(app.document.layers[0].raster.get_pixel(c.x, c.y), pack_rgba(1, 2, 3, 255));
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    // The entry's own text is expected again as the undo label and as the status message, so
    // renaming the entry means changing all three together.
    EXPECT_EQ(edit_label(app.history.undo_list[0]), c.item);
    EXPECT_EQ(app.status.message, c.item);
    EXPECT_FALSE(app.status.error);
  }
}

TEST(ImageMenu, TrimReportsOnTheStatusLine) {
  MenuHost menu(image_menu);
  App& app = menu.ui.app();
  menu.ui.click("Rogner les bords vides");
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Document entièrement transparent : rien à rogner.");
  // A single painted pixel is the whole content, hence the 1×1 canvas reported below.
  app.document.layers[0].raster.set_pixel(5, 6, pack_rgba(1, 2, 3, 255));
  menu.reopen();
  menu.ui.click("Rogner les bords vides");
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Canevas rogné : 1×1");
  menu.ui.frame();
  EXPECT_FALSE(menu.open());
}

// Opens Document size › group and clicks the preset.
void pick_size(MenuHost& menu, std::string_view group, std::string_view preset) {
  menu.reopen();
  // The order matters: hovering the parent opens the list of groups, and hovering a group opens
  // its presets, so each label is on screen only after the step before it.
  menu.ui.hover("Taille du document");
  menu.ui.hover(group);
  menu.ui.click(preset);
}

TEST(ImageMenu, SizePresetsSetTheCanvasAboutItsCentre) {
  MenuHost menu(image_menu);
  App& app = menu.ui.app();
  app.document.layers[0].raster.set_pixel(300, 100, pack_rgba(1, 2, 3, 255));
  // A known message, so that the check after the first preset can tell that nothing was written
  // over it.
  app.set_status("avant");
  pick_size(menu, "Écran", "Document par défaut (1280×800)");
  EXPECT_TRUE(app.history.undo_list.empty()) << "the current size does nothing";
  EXPECT_EQ(app.status.message, "avant");
  menu.ui.frame();
  EXPECT_FALSE(menu.open()) << "the nested entry closes the whole menu";

  pick_size(menu, "Réseaux sociaux", "Story / Reel (1080×1920)");
  finish_long_job(app);
  EXPECT_EQ(app.document.size, (Size2u{1080, 1920}));
  // The canvas changes by equal amounts on both sides: x moves by (1080 - 1280) / 2 = -100 and y
  // by (1920 - 800) / 2 = 560, which takes the pixel from (300, 100) to (200, 660).
  EXPECT_EQ(app.document.layers[0].raster.get_pixel(200, 660), pack_rgba(1, 2, 3, 255));
  EXPECT_EQ(app.status.message, "Canevas : 1080×1920");
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  menu.ui.frame();
  EXPECT_FALSE(menu.open());
}

TEST(ImageMenu, SizeGroupsFollowTheLanguage) {
  MenuHost menu(image_menu);
  set_current_language(Language::En);
  menu.ui.frame();
  menu.ui.hover("Document size");
  const std::vector<std::string> groups = {"Social media", "Print", "Screen"};
  // Starts above the window so that the first group passes; each later one must then lie strictly
  // lower than the one before.
  float previous = -1.0f;
  for (const std::string& g : groups) {
    const RecordedWidget w = menu.ui.find(g);
    EXPECT_GT(w.min_y, previous);
    previous = w.min_y;
  }
  menu.ui.hover("Social media");
  EXPECT_TRUE(menu.ui.shown("Square post (Instagram) (1080×1080)"));
  EXPECT_TRUE(menu.ui.shown("YouTube banner (2560×1440)"));
}

}  // namespace
}  // namespace morv#include "app/jobs/long_job.hpp"

