// The Filters, Preferences and About menus opened from the menu bar.
#include <gtest/gtest.h>

#include "model/adjustment.hpp"
#include "support/ui_driver.hpp"
#include "ui/fonts.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Drives the three small menus through whole UI frames and checks both what they drew and what
// their entries did to the App. A test clicks a title in the menu bar, then reads the recorded
// widgets back through entries() and labels(), which keep the ones whose window is kMenu. The
// records describe frames already drawn, so a test runs one more frame after clicking an entry
// before it expects the menu to be gone. For the same reason a language change is followed by a
// frame before a translated title is clicked.
constexpr const char* kMenu = "##Menu_00";

struct SmallMenusTest : ::testing::Test {
  SmallMenusTest() {
    ui.bodies = editor_window_bodies();
    // An empty body is enough: the About menu lists its documentation entry while this callable is
    // set, and the About test clears it to see the entry go.
    ui.bodies->documentation = [](App&) {};
    ui.frame();
  }
  std::vector<RecordedWidget> entries() const {
    std::vector<RecordedWidget> found;
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      if (w.window == kMenu) found.push_back(w);
    }
    return found;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> found;
    for (const RecordedWidget& w : entries()) found.push_back(w.label);
    return found;
  }
  UiDriver ui;
};

TEST_F(SmallMenusTest, FiltersListsTheSeventeenFiltersInBothLanguages) {
  for (Language language : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(language));
    set_current_language(language);
    ui.frame();
    ui.click(language == Language::Fr ? "Filtres" : "Filters");
    std::vector<std::string> expected;
    for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
      expected.emplace_back(adjustment_preset_display_name(static_cast<AdjustmentPreset>(i)));
    }
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(labels().front(), language == Language::Fr ? "Plus clair" : "Brighter");
    EXPECT_EQ(labels().back(), language == Language::Fr ? "Contours (Canny)" : "Edges (Canny)");
    const std::vector<RecordedWidget> drawn = entries();
    // The step from entry 0 to entry 1 is the reference for the rest; a separator would widen one
    // step and break the equality.
    for (size_t i = 2; i < drawn.size(); ++i) {
      EXPECT_FLOAT_EQ(drawn[i].min_y - drawn[i - 1].min_y, drawn[1].min_y - drawn[0].min_y)
          << "no separator before " << drawn[i].label;
    }
    ui.hover(expected[8], kMenu);
    EXPECT_EQ(ui.widgets().hover_text(), "");
    ui.press_escape();
  }
}

TEST_F(SmallMenusTest, AFilterEntryFiltersTheSelectedImageAndCloses) {
  App& app = ui.app();
  ImageItem image;
  image.id = 40;
  image.size = {2, 1};
  // One opaque black pixel and one opaque white: a negative swaps the colours and must leave both
  // alphas at 255.
  image.pixels = make_pixels(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
  app.document.layers[0].images.push_back(image);

  ui.click("Filtres");
  ui.click("Négatif", kMenu);
  // The image is in the layer but its id is not selected, so the command only reports, and the
  // menu closes all the same.
  EXPECT_EQ(*app.status.message, "Sélectionne une image (outil Sélection).");
  ui.frame();
  EXPECT_TRUE(entries().empty());

  app.selection.insert(40);
  ui.click("Filtres");
  ui.click("Négatif", kMenu);
  // The filter runs as a long job, so its message and pixels are checked once it has ended.
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Filtre appliqué : Négatif");
  EXPECT_EQ(app.document.layers[0].images[0].pixels->bytes,
            (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
  ui.frame();
  EXPECT_TRUE(entries().empty());
}

TEST_F(SmallMenusTest, PreferencesOpensTheShortcutsWindow) {
  set_current_language(Language::En);
  ui.frame();
  ui.click("Preferences");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Keyboard shortcuts…"}));
  ui.click("Keyboard shortcuts…", kMenu);
  EXPECT_TRUE(ui.app().shortcuts_open);
  ui.frame();
  EXPECT_TRUE(entries().empty());
}

TEST_F(SmallMenusTest, AboutShowsTheNameInTheStrongStyleAndOpensTheDocumentation) {
  for (Language language : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(language));
    set_current_language(language);
    ui.frame();
    const bool fr = language == Language::Fr;
    ui.click(fr ? "À propos" : "About");
    EXPECT_EQ(labels(), (std::vector<std::string>{
                            "Morvantine",
                            fr ? "Éditeur de dessin tactile · C++ + Dear ImGui"
                               : "Touch drawing editor · C++ + Dear ImGui",
                            fr ? "📖 Documentation des outils" : "📖 Tool documentation"}));
    const RecordedWidget name = ui.find("Morvantine", kMenu);
    // If the strong font were the default one, Fonts[0], the width check below would also pass for
    // plain text.
    ASSERT_NE(strong_font(), ImGui::GetIO().Fonts->Fonts[0]) << "the bold face was found";
    // The huge maximum width and the zero wrap width keep the measured name on one uncut line.
    EXPECT_NEAR(name.max_x - name.min_x,
                strong_font()->CalcTextSizeA(kUiFontSize, 1e9f, 0, "Morvantine").x, 1.0f);
    // The two labels are not clickable.
    ui.click("Morvantine", kMenu);
    ui.click(labels()[1], kMenu);
    EXPECT_FALSE(ui.app().documentation_open);
    EXPECT_EQ(labels().size(), 3u) << "the menu stays open";
    ui.press_escape();
  }
  set_current_language(Language::Fr);
  ui.frame();
  ui.click("À propos");
  ui.click("📖 Documentation des outils", kMenu);
  EXPECT_TRUE(ui.app().documentation_open);
  ui.frame();
  EXPECT_TRUE(entries().empty());

  ui.bodies->documentation = nullptr;
  ui.click("À propos");
  EXPECT_EQ(labels().size(), 2u) << "no entry without the window";
}

}  // namespace
}  // namespace morv
