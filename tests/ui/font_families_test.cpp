// Families loaded into the interface atlas: every family of the system is
// either drawn by the atlas or refused, never the end of the editor; a build
// that fails all the same leaves the atlas as it was.
#include "ui/font_families.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/os/font_database_fc.hpp"
#include "render/text/font_registry.hpp"
#include "platform/os/font_database.hpp"
#include "support/headless_imgui.hpp"
#include "support/listed_faces.hpp"
#include "ui/font_atlas.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

ImFont* font_named(std::string_view name) {
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (font->ConfigData && name == font->ConfigData->Name) return font;
  }
  return nullptr;
}

TEST(UiFontFamilies, EveryInstalledFamilyLoadsWhenFreeTypeReadsItsFace) {
  const FontRegistry registry(std::make_unique<FontconfigDatabase>());
  const std::vector<std::string> families = registry.database().families();
  ASSERT_FALSE(families.empty());
  std::set<std::string, std::less<>> drawn;
  for (const std::string& family : families) {
    SCOPED_TRACE(family);
    // A context each, as the self-test does: one atlas of every family
    // would be rebuilt with all of them for each new one.
    testing::HeadlessImGui gui;
    UiFontFamilies loaded;
    const bool ok = load_ui_family(loaded, registry.database(), family);
    EXPECT_EQ(ok, registry.family_readable(family)) << "the picker offers what the atlas draws";
    ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
    EXPECT_TRUE(load_ui_family(loaded, registry.database(), family) == ok) << "asked again";
    if (!ok) continue;
    ImFont* font = font_named(family);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoaded());
    gui.frame([&] {
      ImGui::PushFont(font);
      ImGui::Text("A\xC3\xA9");
      ImGui::PopFont();
    });
    drawn.insert(family);
  }
  // fonts-urw-base35 (OpenType CFF faces, Type 1 beside them) and the second
  // face of a collection, from the install list.
  for (const char* family : {"Nimbus Sans", "C059", "WenQuanYi Micro Hei Mono"}) {
    EXPECT_TRUE(drawn.contains(std::string_view(family))) << family;
  }
}

TEST(UiFontAtlas, EveryFaceFreeTypeReadsIsDrawnByTheAtlas) {
  size_t type1 = 0;
  for (const testing::ListedFace& face : testing::listed_faces()) {
    SCOPED_TRACE(face.path + " #" + std::to_string(face.index));
    const auto bytes = read_font_file(face.path);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    testing::HeadlessImGui gui;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    use_freetype_builder(atlas);
    const int fonts = atlas.Fonts.Size;
    const auto ch = static_cast<ImWchar>(testing::first_mapped_char(**bytes, face.index));
    const ImWchar ranges[] = {ch, ch, 0};
    ImFont* font = add_readable_face(atlas, **bytes, face.index, kUiFontSize, "face", ranges);
    if (face.outline_format()) {
      ASSERT_NE(font, nullptr);
    }
    if (!font) continue;
    EXPECT_TRUE(build_or_drop_new_fonts(atlas, fonts, atlas.ConfigData.Size - 1));
    EXPECT_NE(font->FindGlyphNoFallback(ch), nullptr);
    type1 += face.type1();
  }
  EXPECT_GT(type1, 0u) << "fonts-urw-base35 brings Type 1 faces";
}

TEST(UiFontAtlas, AFailedBuildDropsTheNewFontsAndKeepsTheAtlasUsable) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const int fonts = atlas.Fonts.Size;
  const int configs = atlas.ConfigData.Size;
  const std::vector<uint8_t> garbage(4096, 0x5a);
  EXPECT_EQ(add_readable_face(atlas, garbage, 0, kUiFontSize, "garbage", nullptr), nullptr);
  EXPECT_EQ(atlas.Fonts.Size, fonts);

  // Past the check (as a face that reads but fails in the builder would be).
  void* data = IM_ALLOC(garbage.size());
  std::memcpy(data, garbage.data(), garbage.size());
  atlas.AddFontFromMemoryTTF(data, static_cast<int>(garbage.size()), kUiFontSize);
  EXPECT_FALSE(build_or_drop_new_fonts(atlas, fonts, configs));
  EXPECT_EQ(atlas.Fonts.Size, fonts);
  EXPECT_EQ(atlas.ConfigData.Size, configs);
  EXPECT_TRUE(atlas.IsBuilt());
  gui.frame([] { ImGui::Text("still drawn"); });
}

}  // namespace
}  // namespace morv
