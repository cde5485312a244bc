// Escape and the open menus of the whole editor frame: the menu closes with
// its submenus, and only the next Escape reaches what lies behind it.
#include "app/menu_escape.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app/jobs/long_job.hpp"
#include "imgui_internal.h"
#include "support/deadline.hpp"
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

// An Escape that reaches the toolkit (a focused field ends on it) and the
// editor's frame step alike, released in the next frame.
void press_escape_everywhere(UiDriver& ui) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
  ui.frame(escape());
  io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
  ui.frame();
}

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
    bool open = true;
    ImGui::Begin("floating", &open);  // a window with a close button
    ImGui::End();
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
  EXPECT_FALSE(close_front_window_on_escape()) << "nor does a window behind it close";
  EXPECT_EQ(open_popups(), 1) << "a modal question answers Escape itself";
}

// Each Escape goes to the nearest thing the user is in: the focused field,
// an open menu, the floating window in front (the template chooser too), one
// a press, and only then the long job behind them all.
TEST(MenuEscape, TheFieldThenTheMenuThenEachWindowFrontFirstThenTheLongJob) {
  UiDriver ui(std::nullopt);  // a first run: the template chooser is open
  App& app = ui.app();
  ASSERT_TRUE(app.new_from_template_open);
  app.animation_open = true;  // opened later, so in front
  // Runs until cancelled, or a bounded while should no Escape reach it.
  ASSERT_TRUE(start_long_job(app, {"Aquarelle", "", [](ProgressSpan progress) -> JobApply {
                                     const testing::Deadline deadline;
                                     while (progress.report(1, 2) && !deadline.passed()) {
                                       std::this_thread::yield();
                                     }
                                     return nullptr;
                                   }}));
  app.layer_rename = {app.document.layers.front().id, std::string("Ciel")};
  for (int i = 0; i < 3; ++i) ui.frame();
  ASSERT_TRUE(ui.shown("rename:" + std::to_string(app.document.layers.front().id)));

  press_escape_everywhere(ui);
  EXPECT_FALSE(app.layer_rename.text) << "the field takes the Escape";
  EXPECT_TRUE(long_job_running(app)) << "abandoning a rename cancelled the job";
  EXPECT_TRUE(app.animation_open && app.new_from_template_open);

  ui.click("Édition");
  ASSERT_EQ(open_popups(), 1);
  press_escape_everywhere(ui);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_TRUE(app.animation_open && app.new_from_template_open);

  press_escape_everywhere(ui);
  EXPECT_FALSE(app.animation_open) << "the window in front closes first";
  EXPECT_TRUE(app.new_from_template_open);
  EXPECT_TRUE(long_job_running(app));

  press_escape_everywhere(ui);
  EXPECT_FALSE(app.new_from_template_open);
  EXPECT_TRUE(long_job_running(app));

  press_escape_everywhere(ui);
  finish_long_job(app);
  EXPECT_EQ(app.status.message.value_or(""), "Annulé : « Aquarelle ».");
}

// A floating window appears centred on the editor and then stays where the
// user drags it by its title.
TEST(FloatingWindows, AppearCentredAndMoveWithTheirTitleBar) {
  UiDriver ui;
  ui.app().animation_open = true;
  for (int i = 0; i < 3; ++i) ui.frame();
  const RecordedWidget before = ui.find("Animation");
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_NEAR(before.centre_x(), io.DisplaySize.x * 0.5f, 1.0f);
  EXPECT_NEAR(before.centre_y(), io.DisplaySize.y * 0.5f, 1.0f);
  const float x = before.centre_x();
  const float y = before.min_y + ImGui::GetFrameHeight() * 0.5f;
  ui.pointer_frame(x, y, false);
  ui.pointer_frame(x, y, true);
  for (int step = 1; step <= 4; ++step) ui.pointer_frame(x - 60.0f * step, y + 40.0f * step, true);
  ui.pointer_frame(x - 240.0f, y + 160.0f, false);
  ui.frame();
  const RecordedWidget after = ui.find("Animation");
  EXPECT_NEAR(after.min_x - before.min_x, -240.0f, 1.0f);
  EXPECT_NEAR(after.min_y - before.min_y, 160.0f, 1.0f);
}

}  // namespace
}  // namespace morv
