#include "platform/gui/gl_stroke_textures.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

#include "imgui.h"
#include "platform/gui/gl_program.hpp"

namespace morv {
namespace {

// Vertices handed to the device at once; each piece is a buffer made, drawn
// and freed.
constexpr size_t kPieceVertices = 1u << 18;

GLuint gl_name(TextureHandle handle) { return static_cast<GLuint>(handle); }

}  // namespace

struct GlStrokeTextures::Fns {
  void (*gen)(GLsizei, GLuint*) = nullptr;
  void (*remove)(GLsizei, const GLuint*) = nullptr;
  void (*bind)(GLenum, GLuint) = nullptr;
  void (*attach)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  GLenum (*status)(GLenum) = nullptr;
  void (*blend_func_separate)(GLenum, GLenum, GLenum, GLenum) = nullptr;

  bool open() {
    return load_gl_function(gen, "glGenFramebuffers") &&
           load_gl_function(remove, "glDeleteFramebuffers") &&
           load_gl_function(bind, "glBindFramebuffer") &&
           load_gl_function(attach, "glFramebufferTexture2D") &&
           load_gl_function(status, "glCheckFramebufferStatus") &&
           load_gl_function(blend_func_separate, "glBlendFuncSeparate");
  }
};

GlStrokeTextures::GlStrokeTextures(std::shared_ptr<GlStrokeBuffers> buffers)
    : buffers_(std::move(buffers)) {
  if (!buffers_ || !buffers_->ready() || SDL_GL_GetCurrentContext() == nullptr) return;
  auto fns = std::make_unique<Fns>();
  if (!fns->open()) return;
  fns->gen(1, &framebuffer_);
  fns_ = std::move(fns);
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  fns_->bind(GL_DRAW_FRAMEBUFFER, 0);
  scratch_ = GlStrokeScratch::make();
  fns_->bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
}

GlStrokeTextures::~GlStrokeTextures() {
  if (framebuffer_ == 0 || SDL_GL_GetCurrentContext() == nullptr) return;
  for (const GLuint id : live_) glDeleteTextures(1, &id);
  scratch_.reset();
  fns_->remove(1, &framebuffer_);
}

TextureHandle GlStrokeTextures::create(uint32_t width, uint32_t height) {
  // Texture pixels are screen pixels only at a framebuffer scale of 1.
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  if (framebuffer_ == 0 || scale.x != 1.0f || scale.y != 1.0f) return kNoTexture;
  clear_gl_errors();
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return kNoTexture;
  glBindTexture(GL_TEXTURE_2D, id);
  // Drawn pixel for pixel; repeated, as its rows and columns wrap around.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &id);
    return kNoTexture;
  }
  live_.insert(id);
  return TextureHandle{id};
}

void GlStrokeTextures::destroy(TextureHandle texture) {
  const GLuint id = gl_name(texture);
  if (live_.erase(id) == 0) return;
  if (SDL_GL_GetCurrentContext() != nullptr) glDeleteTextures(1, &id);
}

void GlStrokeTextures::draw_strokes(std::span<const RunStroke> strokes, const ViewTransform& view,
                                    float display_w, float display_h, bool upside_down) {
  const auto flush = [&] {
    if (indices_.empty()) return;
    const StrokeBufferHandle h = buffers_->create(vertices_, indices_);
    vertices_.clear();
    indices_.clear();
    if (h == kNoStrokeBuffer) return;
    const StrokeBufferHandle one[1] = {h};
    buffers_->draw_now(one, view, display_w, display_h, upside_down);
    buffers_->destroy(h);
  };
  vertices_.clear();
  indices_.clear();
  for (const RunStroke& s : strokes) {
    if (!vertices_.empty() && vertices_.size() + s.mesh->positions.size() > kPieceVertices) flush();
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vec2& p : s.mesh->positions) vertices_.push_back({p, s.color});
    for (const uint32_t i : s.mesh->indices) indices_.push_back(base + i);
  }
  flush();
}

bool GlStrokeTextures::draw_through_scratch(const StrokeTextureTile& tile, PixelRect area,
                                            bool clear, std::span<const RunStroke> strokes,
                                            const ViewTransform& view) {
  if (!scratch_->bind(tile.width, tile.height)) {
    // Left to draw straight into the textures, edges unsmoothed, rather
    // than ask for the memory again on every draw.
    scratch_.reset();
    fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
    return false;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const float display_w = io.DisplaySize.x, display_h = io.DisplaySize.y;
  const auto th = static_cast<GLint>(tile.height);
  const bool flip = scratch_->upside_down();
  const GLint x = area.x0 - tile.x0, y = th - (area.y1 - tile.y0);
  glScissor(x, flip ? area.y0 - tile.y0 : y, area.width(), area.height());
  if (clear) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    // Strokes added on top blend over what the texture holds.
    scratch_->fill_from(gl_name(tile.texture), tile.height);
  }
  // The display's viewport moved as in draw(); turned over, it puts the
  // tile's top row, screen row y0, on the scratch's row 0.
  if (flip) {
    glViewport(-tile.x0, -tile.y0, static_cast<GLsizei>(display_w),
               static_cast<GLsizei>(display_h));
  } else {
    glViewport(-tile.x0, th - static_cast<GLint>(display_h) + tile.y0,
               static_cast<GLsizei>(display_w), static_cast<GLsizei>(display_h));
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  draw_strokes(strokes, view, display_w, display_h, flip);
  fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glScissor(x, y, area.width(), area.height());
  scratch_->resolve_into(tile.height);
  return true;
}

void GlStrokeTextures::draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
                            std::span<const RunStroke> strokes, const ViewTransform& view) {
  if (framebuffer_ == 0 || !live_.contains(gl_name(tile.texture)) || area.empty()) return;
  const ImGuiIO& io = ImGui::GetIO();
  const float display_w = io.DisplaySize.x, display_h = io.DisplaySize.y;
  const auto th = static_cast<GLint>(tile.height);

  GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0}, scissor_box[4] = {0, 0, 0, 0};
  GLint src_rgb = 0, dst_rgb = 0, src_alpha = 0, dst_alpha = 0;
  GLfloat clear_color[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
  glGetIntegerv(GL_BLEND_SRC_RGB, &src_rgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &dst_rgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &src_alpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &dst_alpha);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  const GLboolean blend = glIsEnabled(GL_BLEND);

  fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
  fns_->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_name(tile.texture), 0);
  if (fns_->status(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glEnable(GL_SCISSOR_TEST);
    if (!scratch_ || !draw_through_scratch(tile, area, clear, strokes, view)) {
      // The display's viewport moved so that the tile's screen pixels fall
      // on the texture's: the mapping to window coordinates is the screen's
      // own plus whole pixels, and no edge rounds otherwise.
      glViewport(-tile.x0, th - static_cast<GLint>(display_h) + tile.y0,
                 static_cast<GLsizei>(display_w), static_cast<GLsizei>(display_h));
      glScissor(area.x0 - tile.x0, th - (area.y1 - tile.y0), area.width(), area.height());
      if (clear) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      draw_strokes(strokes, view, display_w, display_h, false);
    }
  }
  fns_->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  fns_->bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
  if (scissor == GL_TRUE) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  if (blend == GL_TRUE) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  fns_->blend_func_separate(static_cast<GLenum>(src_rgb), static_cast<GLenum>(dst_rgb),
                            static_cast<GLenum>(src_alpha), static_cast<GLenum>(dst_alpha));
  glClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
}

}  // namespace morv
