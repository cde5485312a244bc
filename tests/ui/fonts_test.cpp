/*
 * Installs interface fonts on a headless toolkit context and checks which face ends up serving
 * text, icons, monospace and bold labels, also when a file is missing. Tests that install fonts
 * create the HeadlessImGui first, because the fonts go into the atlas of the current context. The
 * text face is read back as the atlas's first font, the others through mono_font(), strong_font()
 * and fill_icon_font().
 */
#include "ui/fonts.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "platform/os/font_database.hpp"
#include "support/headless_imgui.hpp"
#include "ui/strong_label.hpp"

namespace morv {
namespace {

TEST(UiFonts, TextAndIconGlyphsShareTheFirstFace) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ImFont* text = ImGui::GetIO().Fonts->Fonts[0];
  for (ImWchar c : {ImWchar(0xE6F0), ImWchar(0x00E9), ImWchar(0x2318), ImWchar(0x2212),
                    ImWchar(0x27F2), ImWchar(0x27F3)}) {
    SCOPED_TRACE(c);
    // The lookup without fallback returns null for a missing glyph; FindGlyph would hand back the
    // fallback glyph and hide the gap.
    const ImFontGlyph* glyph = text->FindGlyphNoFallback(c);
    EXPECT_NE(glyph, nullptr);
  }
  ASSERT_NE(fill_icon_font(), nullptr);
  EXPECT_NE(fill_icon_font()->FindGlyphNoFallback(0xE6F0), nullptr);
  // The bytes are UTF-8 for U+E6F0, "été" and U+2318 followed by Z, so a real frame draws icon and
  // text glyphs from one string.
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
  // A second install in the same context must not leave mono_font() pointing at the face of the
  // first.
  install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/nonexistent/mono.ttf");
  EXPECT_EQ(mono_font(), nullptr);
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(UiFonts, StrongLabelsUseTheBoldFaceAndKeepTheIcons) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts(kDejaVu, std::nullopt, kDejaVuBold));
  ImFont* text = ImGui::GetIO().Fonts->Fonts[0];
  ImFont* strong = strong_font();
  ASSERT_NE(strong, nullptr);
  ASSERT_NE(strong, text);
  EXPECT_GT(strong->FindGlyphNoFallback('M')->AdvanceX, text->FindGlyphNoFallback('M')->AdvanceX);
  EXPECT_NE(strong->FindGlyphNoFallback(0xE6F0), nullptr);

  App app;
  gui.frame([&] {
    app.widget_trace.begin_frame();
    ImGui::Begin("w");
    strong_label(app, "Morvantine");
    ImGui::End();
  });
  const RecordedWidget* label = app.widget_trace.find("Morvantine");
  ASSERT_NE(label, nullptr);
  // Drawn in the bold face: as wide as the bold text (the toolkit rounds item
  // widths up), wider than the regular one.
  const float bold_width = strong->CalcTextSizeA(kUiFontSize, 1e9f, 0, "Morvantine").x;
  EXPECT_NEAR(label->max_x - label->min_x, bold_width, 1.0f);
  // The margin of 1 matches the tolerance above: a label within 1 of the bold width can't then be
  // as narrow as the regular text.
  EXPECT_GT(bold_width, text->CalcTextSizeA(kUiFontSize, 1e9f, 0, "Morvantine").x + 1.0f);
}

TEST(UiFonts, WithoutABoldFaceStrongLabelsUseTheTextFace) {
  testing::HeadlessImGui gui;
  // The cast gives both list elements the type const char*; a bare nullptr would stop the list's
  // type from being deduced.
  for (const char* bold : {"/nonexistent/bold.ttf", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(bold ? bold : "none");
    install_ui_fonts(kDejaVu, std::nullopt,
                     bold ? std::optional<std::string>(bold) : std::nullopt);
    EXPECT_EQ(strong_font(), ImGui::GetIO().Fonts->Fonts[0]);
  }
}

// A matcher that answers every weight of "DejaVu Sans" with `bold_file` at 700.
class OneFamily : public FontDatabase {
 public:
  explicit OneFamily(std::string bold_file) : bold_file_(std::move(bold_file)) {}
  std::optional<FontFace> match_face(const FontQuery& q) const override {
    if (q.family != "DejaVu Sans") return std::nullopt;
    // Weight 400 gives the regular file and 700 gives bold_file_. Built with kDejaVu, both weights
    // name the same file, the case in which no bold path may be returned.
    return FontFace{q.weight >= 700 ? bold_file_ : kDejaVu, 0, {"DejaVu Sans"}};
  }
  std::vector<std::string> families() const override { return {"DejaVu Sans"}; }
  size_t face_count() const override { return 2; }

 private:
  std::string bold_file_;
};

TEST(UiFonts, TheBoldFaceIsOnlyTakenWhenTheDatabaseHasOne) {
  EXPECT_EQ(interface_bold_font_path(OneFamily(kDejaVuBold)), kDejaVuBold);
  EXPECT_EQ(interface_bold_font_path(OneFamily(kDejaVu)), std::nullopt)
      << "the regular face offered for bold is no bold face";
}

TEST(UiFonts, MissingTextFaceFallsBackToTheToolkitFont) {
  testing::HeadlessImGui gui;
  // False reports that the text face was not loaded, yet the atlas still has a first font, with
  // the icons in it.
  EXPECT_FALSE(install_ui_fonts("/nonexistent/font.ttf"));
  EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0xE6F0), nullptr);
}

}  // namespace
}  // namespace morv
