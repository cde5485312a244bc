// The shared menu entries inside an open popup: what they record, when they
// report a click, and the submenu's rectangle and hover text.
#include "ui/menus/menu_widgets.hpp"

#include <gtest/gtest.h>

#include "imgui_internal.h"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Draws menu entries in a real popup on the headless driver and checks the labels, enabled flags,
// hover texts and rectangles they record. The fixture hands its drawing code to the driver as
// `ui.alone`; entries that report a click raise a counter there, which the tests compare with the
// recorder and with `open()`. The callback keeps `this`, so the object has to stay where it was
// built. The last test draws its own popup at two places instead, to compare the tooltip's window
// with the submenu's.
class MenuHost {
 public:
  MenuHost() {
    ui.alone = [this] {
      if (first_) ImGui::OpenPopup("menu");
      // Asking once lets the popup stay closed after a click; asking in every frame would reopen
      // it and `open()` could not turn false.
      first_ = false;
      open_ = ImGui::BeginPopup("menu");
      // ImGui wants `EndPopup` only after a `BeginPopup` that returned true.
      if (!open_) return;
      App& app = ui.app();
      if (menu_entry(app, "Un##one")) ++one;
      if (menu_entry(app, "Deux", false, "Pas maintenant")) ++two;
      submenu_entry(
          app, "Plus", true, [&] { inner += menu_entry(app, "Dedans"); }, "Encore");
      // Counts runs of the body, not clicks, so a single drawing of the disabled submenu's content
      // would show.
      submenu_entry(app, "Fermé", false, [&] { ++closed_body; });
      ImGui::EndPopup();
    };
    // A popup takes its place over its first frames.
    ui.frame();
    ui.frame();
  }
  bool open() const { return open_; }

  UiDriver ui;
  int one = 0, two = 0, inner = 0, closed_body = 0;

 private:
  bool first_ = true;
  bool open_ = false;
};

TEST(MenuWidgets, EntriesRecordTheirVisibleLabelAndState) {
  MenuHost menu;
  const auto& widgets = menu.ui.widgets().widgets();
  std::vector<std::string> labels;
  for (const RecordedWidget& w : widgets) labels.push_back(w.label);
  // "Un##one" is recorded as "Un", since ImGui keeps what follows ## for the id. "Dedans" is
  // absent because its submenu is still closed.
  EXPECT_EQ(labels, (std::vector<std::string>{"Un", "Deux", "Plus", "Fermé"}));
  EXPECT_TRUE(menu.ui.find("Un").enabled);
  EXPECT_FALSE(menu.ui.find("Deux").enabled);
  EXPECT_FALSE(menu.ui.find("Fermé").enabled);

  menu.ui.hover("Deux");
  EXPECT_EQ(menu.ui.widgets().hover_text(), "Pas maintenant") << "shown also when disabled";
  menu.ui.click("Deux");
  menu.ui.click("Fermé");
  EXPECT_EQ(menu.two, 0);
  EXPECT_EQ(menu.closed_body, 0);
  EXPECT_TRUE(menu.open()) << "a disabled entry neither acts nor closes the menu";

  menu.ui.click("Un");
  EXPECT_EQ(menu.one, 1) << "true in the frame of the click, once";
  // `open_` was read before the click took effect, so the closing shows one frame later.
  menu.ui.frame();
  EXPECT_FALSE(menu.open());
  EXPECT_EQ(menu.one, 1);
}

TEST(MenuWidgets, ASubmenuIsRecordedInItsParentAndItsEntryClosesEveryMenu) {
  MenuHost menu;
  const RecordedWidget closed = menu.ui.find("Plus");
  menu.ui.hover("Plus");
  EXPECT_EQ(menu.ui.widgets().hover_text(), "Encore") << "also once the submenu is open";
  // ImGui names submenu windows "##Menu_" and a number, so this finds the entry in the submenu and
  // not in the popup.
  ASSERT_TRUE(menu.ui.shown("Dedans", "##Menu_"));
  // Taken before the submenu opened: still the entry's own place.
  const RecordedWidget open = menu.ui.find("Plus");
  EXPECT_EQ(open.window, closed.window);
  EXPECT_EQ(open.min_y, closed.min_y);
  EXPECT_EQ(open.max_y, closed.max_y);
  EXPECT_GT(open.min_y, menu.ui.find("Deux").min_y);
  EXPECT_LT(open.max_y, menu.ui.find("Fermé").max_y);

  menu.ui.click("Dedans", "##Menu_");
  EXPECT_EQ(menu.inner, 1);
  menu.ui.frame();
  EXPECT_FALSE(menu.open());
  EXPECT_FALSE(menu.ui.shown("Dedans"));
}

// The hover text of a submenu entry never lies over the submenu it opens:
// above the entry, or left of the menu when there is no room above.
TEST(MenuWidgets, ASubmenuEntrysHoverTextLeavesTheSubmenuFree) {
  const char* hover = "Une explication assez longue pour passer sous le sous-menu ouvert";
  for (const ImVec2 at : {ImVec2(300, 300), ImVec2(600, 0)}) {
    SCOPED_TRACE(at.y);
    UiDriver ui;
    bool first = true;
    ui.alone = [&] {
      if (first) ImGui::OpenPopup("menu");
      first = false;
      // Applies to the next window begun, so it has to come before `BeginPopup`.
      ImGui::SetNextWindowPos(at);
      if (!ImGui::BeginPopup("menu")) return;
      App& app = ui.app();
      submenu_entry(
          app, "Plus", true, [&] { menu_entry(app, "Dedans avec un nom long"); }, hover);
      menu_entry(app, "Un");
      menu_entry(app, "Deux");
      ImGui::EndPopup();
    };
    ui.frame();
    ui.frame();
    ui.hover("Plus");
    ui.frame();
    ASSERT_EQ(ui.widgets().hover_text(), hover);
    // ImGui's own names for the first tooltip and the first-level submenu. A window can be found
    // by name after it was last drawn, hence the checks of `Active` below.
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    const ImGuiWindow* sub = ImGui::FindWindowByName("##Menu_00");
    ASSERT_TRUE(tip && tip->Active);
    ASSERT_TRUE(sub && sub->Active);
    const ImRect a = tip->Rect(), b = sub->Rect();
    EXPECT_FALSE(a.Overlaps(b)) << "tip " << a.Min.x << "," << a.Min.y << " " << a.Max.x << ","
                                << a.Max.y << " submenu " << b.Min.x << "," << b.Min.y;
    // Moving the tip up or left must not push it off the display.
    EXPECT_GE(a.Min.x, 0.0f);
    EXPECT_GE(a.Min.y, 0.0f);
  }
}

}  // namespace
}  // namespace morv
