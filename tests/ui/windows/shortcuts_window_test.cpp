// The Keyboard shortcuts window driven through the whole per-frame step on a
// headless toolkit context: the rows, arming and moving a capture, a key
// press binding, reset and close.
#include "ui/windows/shortcuts_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/settings_store.hpp"
#include "support/ui_driver.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// The tests click the window's key buttons to arm a capture, feed key presses in as frame input,
// and check the App's bindings, its two capture fields and the written settings. At most one
// capture is armed, for either a tool or a command, and the next key press goes to it. A button's
// label holds its current key, so tests look a row up by the binding it has at that moment.
// Resetting or closing the window must end the capture.
constexpr std::string_view kWindow = "Raccourcis clavier";

// Builds the input of a single frame with one key press. Ctrl is a state of the whole frame and
// not part of the press.
FrameInput pressed(Key key, bool ctrl = false) {
  FrameInput in;
  in.keys.presses.push_back({key, false, false});
  in.keys.ctrl = ctrl;
  return in;
}

class ShortcutsWindowTest : public ::testing::Test {
 protected:
  ShortcutsWindowTest() {
    ui.app().shortcuts_open = true;
    settle();
  }
  // The window fits its content and stays centred: it takes a few frames
  // to settle where the next click will find its widgets.
  void settle() {
    for (int i = 0; i < 3; ++i) ui.frame();
  }
  // The search is limited to this window, so a widget with the same label elsewhere cannot take
  // the click.
  void click(std::string_view label) {
    settle();
    ui.click(label, kWindow);
    ui.frame();
  }
  // The labels of the window's key buttons ("row = key"), top to bottom.
  std::vector<std::string> key_buttons() const {
    std::vector<std::string> out;
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      // The spaced equals sign is what sets a key button's label apart from the window's other
      // texts.
      if (w.label.find(" = ") != std::string::npos) {
        out.push_back(w.label);
      }
    }
    return out;
  }
  App& app() { return ui.app(); }

  UiDriver ui;
};

TEST_F(ShortcutsWindowTest, RowsShowTheDefaultBindingsInBothLanguages) {
  EXPECT_TRUE(ui.shown("Un clic sur « Changer », puis appuyez sur la touche voulue.", kWindow));
  EXPECT_TRUE(ui.shown("Commandes (Ctrl + touche) :", kWindow));
  // Comparing the whole list fixes the order and the number of rows at once: 12 tools, then 6
  // commands, which makes the 18 expected in English below.
  EXPECT_EQ(key_buttons(),
            (std::vector<std::string>{
                "Sélection = V", "Pinceau = B", "Gomme = E", "Ligne = L", "Flèche = A",
                "Rectangle = R", "Ellipse = O", "Texte = T", "Pot de peinture = G", "Plume = P",
                "Pipette = I", "Main (panoramique) = H", "Exporter = Ctrl+E",
                "Dupliquer la sélection = Ctrl+D", "Inverser la sélection = Ctrl+Shift+I",
                "Zoom avant = Ctrl+Plus", "Zoom arrière = Ctrl+Minus", "Zoom 100 % = Ctrl+0"}));
  const RecordedWidget window = ui.find(kWindow);
  EXPECT_GE(window.max_x - window.min_x, 320.0f);

  set_current_language(Language::En);
  ui.frame();
  EXPECT_TRUE(ui.shown("Click \"Change\", then press the key you want."));
  EXPECT_TRUE(ui.shown("Commands (Ctrl + key):"));
  const std::vector<std::string> en = key_buttons();
  ASSERT_EQ(en.size(), 18u);
  EXPECT_EQ(en[8], "Paint bucket = G");
  EXPECT_EQ(en[11], "Hand (pan) = H");
  EXPECT_EQ(en[17], "Zoom 100% = Ctrl+0");
}

TEST_F(ShortcutsWindowTest, OneCaptureAtATimeFollowsTheLanguageAndAKeyBindsIt) {
  click("Plume = P");
  EXPECT_EQ(app().rebinding_tool, BindableTool::Pen);
  // Arming a command drops the tool capture that was waiting, and the Pen row goes back to showing
  // its key.
  click("Exporter = Ctrl+E");
  EXPECT_EQ(app().rebinding_command, ShortcutCommand::Export);
  EXPECT_FALSE(app().rebinding_tool);
  EXPECT_TRUE(ui.shown("Exporter = Appuyez sur une touche…"));
  EXPECT_TRUE(ui.shown("Plume = P"));

  // The prompt is worded anew in each frame, so a row that is already armed changes language too.
  set_current_language(Language::En);
  ui.frame();
  EXPECT_TRUE(ui.shown("Export = Press a key…"));
  // No frame is needed here: the next click() settles first, which redraws the labels in French
  // before it looks for one.
  set_current_language(Language::Fr);

  click("Plume = P");
  EXPECT_FALSE(app().rebinding_command);
  // The press goes in as this frame's input; the armed capture takes it, binds it and ends.
  ui.frame(pressed(Key::K));
  EXPECT_EQ(app().keybindings.tool_key(BindableTool::Pen), Key::K);
  EXPECT_FALSE(app().rebinding_tool);
  EXPECT_EQ(testing::written_settings(ui.app()).shortcuts.at("pen"), "K");
  ui.frame();
  EXPECT_TRUE(ui.shown("Plume = K"));
}

TEST_F(ShortcutsWindowTest, ResetEndsTheCaptureAndWritesTheDefaults) {
  // Both kinds of binding are moved off their defaults, so the reset has a tool and a command to
  // restore.
  app().keybindings.tool_key(BindableTool::Pen) = Key::K;
  app().keybindings.command(ShortcutCommand::Export) = {Key::Q, true};
  // Arms a capture by the changed label, so that the reset also has one to end.
  click("Plume = K");
  click("Réinitialiser les valeurs par défaut");
  EXPECT_EQ(app().keybindings, Keybindings::defaults());
  EXPECT_FALSE(app().rebinding_tool);
  EXPECT_FALSE(app().rebinding_command);
  EXPECT_EQ(testing::written_settings(ui.app()).shortcuts,
            shortcuts_to_map(Keybindings::defaults()));
}

TEST_F(ShortcutsWindowTest, ClosingEndsTheCaptureSoCtrlZUndoesAgain) {
  struct Case {
    const char* name;
    bool title_bar;
  };
  for (const Case c : {Case{"Close button", false}, Case{"title bar", true}}) {
    SCOPED_TRACE(c.name);
    // The first pass closes the window, so each pass has to open it again.
    app().shortcuts_open = true;
    settle();
    const uint64_t layer = app().document.layers[0].id;
    // Puts one edit on the history for Ctrl+Z to take back. Once undone, the layer is empty again
    // for the second pass.
    app().history.push_edit(app().document,
                            AddStroke{layer, Stroke{.id = 1, .points = {{{1, 1}, 4}}}});
    click("Exporter = Ctrl+E");
    // Without an armed capture, the checks after closing would prove nothing.
    ASSERT_EQ(app().rebinding_command, ShortcutCommand::Export);
    if (c.title_bar) {
      ui.click_close(kWindow);
    } else {
      click("Fermer");
    }
    EXPECT_FALSE(app().shortcuts_open);
    EXPECT_FALSE(app().rebinding_command);
    // If the capture outlived the window, this press would be bound to Export and the stroke would
    // stay. The unchanged bindings below rule that out.
    ui.frame(pressed(Key::Z, true));
    EXPECT_TRUE(app().document.layers[0].strokes.empty()) << "Ctrl+Z undid the stroke";
    EXPECT_EQ(app().keybindings, Keybindings::defaults());
  }
}

}  // namespace
}  // namespace morv
