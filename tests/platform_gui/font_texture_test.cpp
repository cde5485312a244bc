// The interface atlas kept as one byte a texel draws the picture the
// toolkit's own RGBA texture draws, to the byte, on a real OpenGL context:
// glyphs at whole pixels and glyphs scaled to a fractional size at a
// fractional place, where the texture's filtering mixes texels. Runs only
// when MORV_GL_TEST is set (the window test runs it under Xvfb on the
// software driver).
#include "platform/gui/font_texture.hpp"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gl_context.hpp"

namespace morv {
namespace {

constexpr int kWidth = 320, kHeight = 120;

std::vector<uint8_t> draw_text(const GlContext& gl) {
  gl.begin_frame(kWidth, kHeight);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddText(ImVec2(3, 5), IM_COL32(255, 255, 255, 255), "Morvantine 0123 #@&");
  list->AddText(ImGui::GetIO().Fonts->Fonts[0], 23.37f, ImVec2(7.3f, 40.6f),
                IM_COL32(200, 120, 40, 230), "Scaled glyphs, mixed");
  list->AddRectFilled(ImVec2(10, 90), ImVec2(60.5f, 110.25f), IM_COL32(30, 200, 90, 180), 6.0f);
  return gl.render_frame(kWidth, kHeight, {0.1f, 0.2f, 0.3f, 1.0f});
}

TEST(FontTexture, DrawsWhatTheToolkitsOwnTextureDraws) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "needs a display (window test)";
  GlContext gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok());
  ImGui::GetIO().Fonts->AddFontDefault();
  ImGui::GetIO().Fonts->Build();

  platform::FontTexture fonts;
  ASSERT_TRUE(platform::create_device_objects(fonts));
  const std::vector<uint8_t> own = draw_text(gl);
  // The toolkit's own texture, as its backend makes it again after a change
  // of the atlas.
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ASSERT_TRUE(ImGui_ImplOpenGL3_CreateFontsTexture());
  const std::vector<uint8_t> toolkit = draw_text(gl);

  ASSERT_EQ(own.size(), toolkit.size());
  size_t differing = 0, inked = 0;
  for (size_t i = 0; i < own.size(); i += 4) {
    differing += own[i] != toolkit[i] || own[i + 1] != toolkit[i + 1] ||
                 own[i + 2] != toolkit[i + 2] || own[i + 3] != toolkit[i + 3];
    inked += own[i] != own[0] || own[i + 1] != own[1] || own[i + 2] != own[2];
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(inked, 500u) << "nothing drawn";

  // Colour glyphs are only in the toolkit's RGBA texture: left to it.
  ImGui::GetIO().Fonts->TexPixelsUseColors = true;
  EXPECT_FALSE(fonts.upload(*ImGui::GetIO().Fonts));
  ImGui::GetIO().Fonts->TexPixelsUseColors = false;
}

}  // namespace
}  // namespace morv
