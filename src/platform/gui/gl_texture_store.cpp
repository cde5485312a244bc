#include "platform/gui/gl_texture_store.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <vector>

#include "i18n.hpp"

namespace morv {
namespace {

GLuint gl_name(TextureHandle handle) { return static_cast<GLuint>(handle); }

}  // namespace

GlTextureStore::GlTextureStore() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  max_side_ = side > 0 ? static_cast<uint32_t>(side) : 0;
  generate_mipmap_ =
      reinterpret_cast<void (*)(unsigned int)>(SDL_GL_GetProcAddress("glGenerateMipmap"));
}

GlTextureStore::~GlTextureStore() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  for (const auto& [name, held] : live_) {
    const GLuint id = gl_name(held.info.handle);
    glDeleteTextures(1, &id);
  }
}

Result<TextureInfo> GlTextureStore::upload(std::string_view name, uint32_t width, uint32_t height,
                                           std::span<const uint8_t> rgba, SourceAlpha alpha,
                                           TextureFiltering filtering) {
  if (max_side_ == 0)
    return Error{std::string(tr("pas de contexte graphique", "no graphics context"))};
  if (auto ok = check_texture_upload(width, height, rgba.size(), max_side_); !ok) {
    return Error{ok.error()};
  }
  std::vector<uint8_t> premultiplied;
  if (alpha == SourceAlpha::Straight) {
    premultiplied = premultiply_rgba(rgba);
    rgba = premultiplied;
  }
  auto it = live_.find(name);
  GLuint id = 0;
  bool same_size = false;
  if (it != live_.end()) {
    id = gl_name(it->second.info.handle);
    same_size = it->second.info.width == width && it->second.info.height == height;
  } else {
    glGenTextures(1, &id);
    if (id == 0) return Error{std::string(tr("texture refusée", "texture refused"))};
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  const bool mipmaps = filtering == TextureFiltering::LinearMipmaps && generate_mipmap_ != nullptr;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (same_size) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  }
  if (mipmaps) generate_mipmap_(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  const TextureInfo info{TextureHandle{id}, width, height};
  live_[std::string(name)] = Held{info, mipmaps, false};
  return info;
}

Result<void> GlTextureStore::update(std::string_view name, PixelRect rect,
                                    std::span<const uint8_t> image, uint32_t image_width) {
  const auto it = live_.find(name);
  if (it == live_.end()) return Error{std::string(tr("texture inconnue", "unknown texture"))};
  if (auto ok = check_texture_update(it->second.info, rect, image.size(), image_width); !ok) {
    return ok;
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, gl_name(it->second.info.handle));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image_width));
  const size_t first = (size_t(rect.y0) * image_width + size_t(rect.x0)) * 4;
  glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x0, rect.y0, rect.width(), rect.height(), GL_RGBA,
                  GL_UNSIGNED_BYTE, image.data() + first);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  it->second.mipmaps_stale = it->second.mipmaps;
  return Result<void>::success();
}

void GlTextureStore::refresh_mipmaps(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end() || !it->second.mipmaps_stale) return;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, gl_name(it->second.info.handle));
  generate_mipmap_(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  it->second.mipmaps_stale = false;
}

std::optional<TextureInfo> GlTextureStore::find(std::string_view name) const {
  const auto it = live_.find(name);
  if (it == live_.end()) return std::nullopt;
  return it->second.info;
}

void GlTextureStore::release(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end()) return;
  const GLuint id = gl_name(it->second.info.handle);
  glDeleteTextures(1, &id);
  live_.erase(it);
}

}  // namespace morv
