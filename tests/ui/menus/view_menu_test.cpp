// The View menu's live controls on the headless UI driver: none closes it.
#include "ui/menus/view_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/view_actions.hpp"
#include "menu_host.hpp"
#include "prefs/settings_store.hpp"
#include "support/written_settings.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::MenuHost;

// Clicks through the View menu in a `MenuHost` popup and compares the results with the fields of
// `App` and with the settings file. The fixture gives the canvas a known size and resets the zoom,
// so zoom and pan have exact expected values. Its `click` also requires the menu to be open one
// frame later. The settings file starts as "{}", so a test can tell whether a control saved
// something: a theme change does, the grid, rulers, snap, step and background do not.
constexpr const char* kHintFr =
    "Règles, guides, pot de peinture et détourage inactifs tant que la vue est tournée.";

// The View menu over a 1000 × 600 canvas area.
class ViewMenu : public ::testing::Test {
 protected:
  ViewMenu() {
    app().canvas_rect = {{20, 40}, {1020, 640}};
    menu.ui.frame();
    // The zoom row steps from 100 %; the page starts fitted to the canvas.
    reset_view_zoom(app());
  }
  App& app() { return menu.ui.app(); }
  // Clicks a control of the menu and checks that the menu stayed open.
  void click(std::string_view label) {
    // The window prefix keeps the click inside the popup, even if the same label is drawn
    // elsewhere.
    menu.ui.click(label, "##Popup_");
    menu.ui.frame();
    EXPECT_TRUE(menu.open()) << label << " leaves the menu open";
  }
  std::string settings_text() {
    // Both results are dereferenced unchecked, so the settings file has to exist before this is
    // called.
    return *read_whole_file(*menu.ui.env().user_folder(Env::Folder::Config) + "/settings.json");
  }
  // Built before the constructor's body runs, so the menu has already been drawn when `app()` is
  // first used there.
  MenuHost menu{view_menu};
};

TEST_F(ViewMenu, ZoomRow) {
  click("+");
  EXPECT_EQ(app().view.zoom, 1.2f);
  click("\u2212");
  // Volatile makes the product a float multiplication at run time, not a folded constant. The
  // comparison is exact, and the product need not be exactly 1.
  const volatile float in = kZoomInFactor, out = kZoomOutFactor;
  EXPECT_EQ(app().view.zoom, in * out);
  app().view.zoom = 3.0f;
  click("100 %");
  EXPECT_EQ(app().view.zoom, 1.0f);
  // The 1280 × 800 page is centred at full size: (1000 − 1280) / 2 = −140 and (600 − 800) / 2 =
  // −100.
  EXPECT_EQ(app().view.pan, (Vec2{-140, -100}));
  click("Ajuster");
  // Height limits the fit: 600 / 800 = 0.75 is less than 1000 / 1280 = 0.78125, and 95 % of 0.75
  // is 0.7125. The page then measures 912 × 570, which leaves (1000 − 912) / 2 = 44 and (600 −
  // 570) / 2 = 15 around it.
  EXPECT_FLOAT_EQ(app().view.zoom, 0.7125f);
  EXPECT_FLOAT_EQ(app().view.pan.x, 44.0f);
  EXPECT_FLOAT_EQ(app().view.pan.y, 15.0f);
}

TEST_F(ViewMenu, RotationRowWithItsDegreesAndTheHint) {
  EXPECT_TRUE(menu.ui.shown("0°", "##Popup_"));
  EXPECT_FALSE(menu.ui.shown(kHintFr));
  click("⟲ 15°");
  // One step left of upright reads 360 − 15 = 345, not −15.
  EXPECT_TRUE(menu.ui.shown("345°"));
  EXPECT_TRUE(menu.ui.shown(kHintFr));
  menu.ui.hover("0°");
  EXPECT_EQ(menu.ui.widgets().hover_text(), "Remettre la vue droite");
  click("0°");
  EXPECT_EQ(app().view.rotation, 0.0f);
  EXPECT_FALSE(menu.ui.shown(kHintFr));

  for (int i = 0; i < 24; ++i) click("⟳ 15°");
  // 24 × 15° added up in floats ends just below 2π. It reads 360° but is not zero, so the hint
  // stays until the 0° button sets the angle to exactly 0.
  EXPECT_EQ(app().view.rotation, 6.2831845f);
  EXPECT_TRUE(menu.ui.shown("360°"));
  EXPECT_TRUE(menu.ui.shown(kHintFr)) << "a full turn of steps is not upright";
  click("0°");
  EXPECT_EQ(app().view.rotation, 0.0f);
}

TEST_F(ViewMenu, ThemeIsWrittenOnceOnChange) {
  click("Sombre");
  EXPECT_EQ(app().theme_choice, ThemeChoice::Dark);
  EXPECT_EQ(testing::written_settings(menu.ui.app()).theme, "dark");
  const std::string written = settings_text();
  // Puts a known text in place of the saved settings, so that any write by the next click would be
  // seen.
  ASSERT_TRUE(write_file_atomically(*menu.ui.env().user_folder(Env::Folder::Config) +
                                        "/settings.json",
                                    "{}"));
  click("Sombre");
  EXPECT_EQ(settings_text(), "{}") << "the current theme writes nothing";
  click("Clair");
  EXPECT_EQ(testing::written_settings(menu.ui.app()).theme, "light");
  click("Système");
  EXPECT_EQ(testing::written_settings(menu.ui.app()).theme, "system");
  EXPECT_EQ(app().theme_choice, ThemeChoice::System);
}

TEST_F(ViewMenu, GridRulersSnapAndTheStepField) {
  struct Case {
    const char* label;
    bool App::*field;
  };
  for (const Case& c : {Case{"Grille", &App::show_grid}, Case{"Règles", &App::show_rulers},
                        Case{"Magnétisme", &App::snap_to_grid}}) {
    SCOPED_TRACE(c.label);
    click(c.label);
    EXPECT_TRUE(app().*c.field);
    click(c.label);
    EXPECT_FALSE(app().*c.field);
  }
  struct Typed {
    const char* text;
    float want;
  };
  // Typed steps are held to 5 to 200: 2 becomes 5, 500 becomes 200, and 40 passes unchanged.
  for (const Typed& t : {Typed{"2", 5.0f}, Typed{"500", 200.0f}, Typed{"40", 40.0f}}) {
    SCOPED_TRACE(t.text);
    // ImGui turns a drag or slider field into a text field on Ctrl+click. The modifier is let go
    // before typing so that the digits arrive as plain text.
    menu.ui.set_modifiers(false, true);
    menu.ui.click("grid step");
    menu.ui.set_modifiers(false, false);
    menu.ui.type(t.text);
    menu.ui.press_enter();
    EXPECT_EQ(app().grid_step, t.want);
    EXPECT_TRUE(menu.open());
  }
  EXPECT_EQ(settings_text(), "{}") << "none of these is saved";
}

TEST_F(ViewMenu, DocumentBackgroundStaysOpaque) {
  EXPECT_TRUE(menu.ui.shown("Fond du document :"));
  menu.ui.click("document background");
  const RecordedWidget picker = menu.ui.find("document background:picker");
  EXPECT_TRUE(menu.open()) << "the picker opens inside the menu";
  // A click in the picker's saturation/value square changes the colour.
  menu.ui.click_at(picker.min_x + 30.0f, picker.min_y + 60.0f);
  EXPECT_NE(app().document_background, (Rgba{250, 250, 252, 255}));
  EXPECT_EQ(app().document_background[3], 255);
  EXPECT_EQ(settings_text(), "{}");
}

TEST(ViewMenuTexts, EnglishRows) {
  MenuHost menu(view_menu);
  set_current_language(Language::En);
  // Any angle other than zero brings up the hint row, whose English text is in the list below.
  menu.ui.app().view.rotation = 1.0f;
  // The host drew its first frames before the language changed, so the texts need a new frame.
  menu.ui.frame();
  for (const char* text : {"Fit", "Rotation:", "Theme:", "System", "Light", "Dark", "Grid",
                           "Rulers", "Snap", "Document background:",
                           "Rulers, guides, paint bucket and cutout are inactive while the view "
                           "is rotated."}) {
    EXPECT_TRUE(menu.ui.shown(text)) << text;
  }
  menu.ui.hover("0°");
  EXPECT_EQ(menu.ui.widgets().hover_text(), "Reset the view upright");
}

}  // namespace
}  // namespace morv
