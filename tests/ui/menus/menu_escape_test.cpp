// Escape and the open menus of the whole editor frame: the menu closes with
// its submenus, and only the next Escape reaches what lies behind it.
#include "app/menu_escape.hpp"

#include <gtest/gtest.h>

#include "imgui_internal.h"
#include "support/ui_driver.hpp"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

using testing::UiDriver;

FrameInput escape() {
  FrameInput input;
  input.keys.presses.push_back({Key::Escape, false, false});
  return input;
}

int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }

TEST(MenuEscape, EscapeClosesTheMenuWithItsSubmenusAndIsUsedUp) {
  UiDriver ui;
  App& app = ui.app();
  app.pixel_selection_mask.emplace();  // what an Escape without a menu drops
  ui.click("Édition");
  ASSERT_TRUE(ui.shown("Désélectionner (Ctrl+Shift+A)"));
  ui.hover("Aligner");
  ASSERT_EQ(open_popups(), 2) << "the menu and its submenu";

  ui.frame(escape());
  ui.frame();
  EXPECT_EQ(open_popups(), 0);
  EXPECT_FALSE(ui.shown("Désélectionner (Ctrl+Shift+A)"));
  EXPECT_TRUE(app.pixel_selection_mask) << "the Escape closed the menu only";

  ui.frame(escape());
  EXPECT_FALSE(app.pixel_selection_mask) << "with no menu open, Escape deselects";
  EXPECT_FALSE(close_menu_or_popup_on_escape()) << "nothing left to close";
}

TEST(MenuEscape, APopupClosesAfterItsSubmenuAndAModalQuestionNever) {
  UiDriver ui;
  bool first = true;
  bool modal = false;
  ui.alone = [&] {
    if (first) ImGui::OpenPopup(modal ? "question" : "popup");
    first = false;
    if (modal) {
      if (ImGui::BeginPopupModal("question")) ImGui::EndPopup();
      return;
    }
    if (!ImGui::BeginPopup("popup")) return;
    App& app = ui.app();
    submenu_entry(app, "Sous-menu", true, [&] { menu_entry(app, "Dedans"); });
    ImGui::EndPopup();
  };
  ui.frame();
  ui.frame();
  ui.hover("Sous-menu");
  ASSERT_EQ(open_popups(), 2);
  EXPECT_TRUE(close_menu_or_popup_on_escape());
  EXPECT_EQ(open_popups(), 1) << "the submenu first";
  EXPECT_TRUE(close_menu_or_popup_on_escape());
  EXPECT_EQ(open_popups(), 0) << "then the popup";

  first = true;
  modal = true;
  ui.frame();
  ui.frame();
  ASSERT_EQ(open_popups(), 1);
  EXPECT_FALSE(close_menu_or_popup_on_escape());
  EXPECT_EQ(open_popups(), 1) << "a modal question answers Escape itself";
}

}  // namespace
}  // namespace morv
