#include "ui/fonts.hpp"

#include <gtest/gtest.h>

#include "support/headless_imgui.hpp"

namespace morv {
namespace {

TEST(UiFonts, TextAndIconGlyphsShareTheFirstFace) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ImFont* text = ImGui::GetIO().Fonts->Fonts[0];
  for (ImWchar c : {ImWchar(0xE6F0), ImWchar(0x00E9), ImWchar(0x2318), ImWchar(0x2212),
                    ImWchar(0x27F2), ImWchar(0x27F3)}) {
    SCOPED_TRACE(c);
    const ImFontGlyph* glyph = text->FindGlyphNoFallback(c);
    EXPECT_NE(glyph, nullptr);
  }
  ASSERT_NE(fill_icon_font(), nullptr);
  EXPECT_NE(fill_icon_font()->FindGlyphNoFallback(0xE6F0), nullptr);
  gui.frame([] { ImGui::Text("\xEE\x9B\xB0 \xC3\xA9t\xC3\xA9 \xE2\x8C\x98Z"); });
}

TEST(UiFonts, TheMonospaceFaceIsASeparateFontWhenFound) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  ImFont* mono = mono_font();
  ASSERT_NE(mono, nullptr);
  EXPECT_NE(mono, ImGui::GetIO().Fonts->Fonts[0]) << "the text face stays the default";
  EXPECT_EQ(mono->FindGlyphNoFallback('#')->AdvanceX, mono->FindGlyphNoFallback('E')->AdvanceX);
  install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/nonexistent/mono.ttf");
  EXPECT_EQ(mono_font(), nullptr);
}

TEST(UiFonts, MissingTextFaceFallsBackToTheToolkitFont) {
  testing::HeadlessImGui gui;
  EXPECT_FALSE(install_ui_fonts("/nonexistent/font.ttf"));
  EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0xE6F0), nullptr);
}

}  // namespace
}  // namespace morv
