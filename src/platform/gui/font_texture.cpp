#include "platform/gui/font_texture.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"
#include "platform/gui/frame_look.hpp"

namespace morv::platform {

FontTexture::~FontTexture() { release(); }

void FontTexture::release() {
  if (id_ == 0) return;
  const GLuint id = id_;
  glDeleteTextures(1, &id);
  id_ = 0;
}

bool FontTexture::upload(ImFontAtlas& atlas) {
  note_texture_written();
  release();
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  if (!atlas.TexPixelsUseColors) atlas.GetTexDataAsAlpha8(&alpha, &width, &height);
  if (!alpha || width <= 0 || height <= 0) return false;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // As the toolkit's own texture is sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint white_with_alpha[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_alpha);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  id_ = id;
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id)));
  return true;
}

bool create_device_objects(FontTexture& fonts) {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  if (!atlas->IsBuilt() || atlas->TexPixelsUseColors || !atlas->TexPixelsAlpha8) return false;
  // The backend makes its font texture with its shaders, from the current
  // atlas: a stand-in of the toolkit's small built-in font takes that
  // upload, and the backend keeps its texture until it shuts down.
  ImFontAtlas stand_in;
  io.Fonts = &stand_in;
  const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
  io.Fonts = atlas;
  if (!made) return false;
  if (fonts.upload(*atlas)) return true;
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  return ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace morv::platform
