// The colour picker's hexadecimal field, typed into on a headless context.
#include "ui/color_picker.hpp"

#include <gtest/gtest.h>

#include "support/ui_driver.hpp"
#include "ui/layers/color_buttons.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// The colour changes only once the text is 3, 6 or 8 digits, with or without
// "#"; partial and bad texts leave it, and Enter leaves the picker open.
TEST(ColorPicker, HexFieldTakesThreeSixOrEightDigitsAndNothingElse) {
  struct Case {
    const char* typed;
    Rgba want;
  };
  constexpr Rgba kStart{250, 250, 252, 255};
  const Case cases[] = {
      {"f80", {255, 136, 0, 255}},       {"#FF800080", {255, 128, 0, 128}},
      {"##123456", {18, 52, 86, 255}},   {"f8", kStart},
      {"ff80", kStart},                  {"12345g", kStart},
      {"#12 3456", kStart},
  };
  UiDriver ui;
  Rgba color = kStart;
  ui.alone = [&] { rgba_button(ui.app(), "c", "colour", color); };
  ui.frame();
  ui.click("colour");
  ui.frame();
  const RecordedWidget picker = ui.find("colour:picker");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float x = picker.min_x + style.WindowPadding.x + 30.0f;
  const float y = picker.max_y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    color = kStart;
    ui.frame();
    ui.click_at(x, y);
    ui.type(c.typed);
    EXPECT_EQ(color, c.want);
    ui.press_enter();
    EXPECT_EQ(color, c.want);
    EXPECT_TRUE(ui.shown("colour:picker")) << "Enter leaves the picker open";
  }
}

}  // namespace
}  // namespace morv
