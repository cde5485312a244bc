#include "platform/gui/gl_stroke_textures.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imgui.h"
#include "io/memory_budget.hpp"
#include "platform/gui/frame_look.hpp"
#include "platform/gui/gl_program.hpp"

namespace morv {
namespace {

// Vertices handed to the device at once; each piece is a buffer made, drawn,
// freed and flushed. A software driver sorts a draw's triangles into bins
// before it rasterises them; once its bins overflow, every stroke costs
// several times as much (65 strokes of 756 vertices took 6 ms on a quiet
// machine, 91 of them 30 ms). A flush after each piece rasterises what the
// bins hold.
constexpr size_t kPieceVertices = 1u << 15;

GLuint gl_name(TextureHandle handle) { return static_cast<GLuint>(handle); }

// A piece's worth of small triangles spread over width × height: drawn once
// ahead, the driver grows what it sorts a piece's triangles into then,
// rather than in the first batch of a redraw (some 20 ms on a software
// driver).
StrokeMesh warm_up_mesh(uint32_t width, uint32_t height) {
  constexpr uint32_t kColumns = 128, kRows = kPieceVertices / 3 / kColumns;
  StrokeMesh mesh;
  mesh.positions.reserve(size_t{kColumns} * kRows * 3);
  mesh.indices.reserve(size_t{kColumns} * kRows * 3);
  for (uint32_t r = 0; r < kRows; ++r) {
    for (uint32_t c = 0; c < kColumns; ++c) {
      const float x = static_cast<float>(c * width) / kColumns;
      const float y = static_cast<float>(r * height) / kRows;
      const auto base = static_cast<uint32_t>(mesh.positions.size());
      mesh.positions.insert(mesh.positions.end(), {{x, y}, {x + 24, y + 3}, {x + 2, y + 20}});
      mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    }
  }
  return mesh;
}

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

// The state a draw into a texture touches, given back when it ends, the
// texture taken off the framebuffer.
class GlStrokeTextures::Saved {
 public:
  explicit Saved(const GlStrokeTextures& owner) : owner_(owner) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box_);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src_rgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst_rgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src_alpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst_alpha_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_color_);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    blend_ = glIsEnabled(GL_BLEND);
  }
  ~Saved() {
    const Fns& fns = *owner_.fns_;
    fns.bind(GL_DRAW_FRAMEBUFFER, owner_.framebuffer_);
    fns.attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    fns.bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissor_box_[0], scissor_box_[1], scissor_box_[2], scissor_box_[3]);
    if (scissor_ == GL_TRUE) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (blend_ == GL_TRUE) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    fns.blend_func_separate(static_cast<GLenum>(src_rgb_), static_cast<GLenum>(dst_rgb_),
                            static_cast<GLenum>(src_alpha_), static_cast<GLenum>(dst_alpha_));
    glClearColor(clear_color_[0], clear_color_[1], clear_color_[2], clear_color_[3]);
  }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  const GlStrokeTextures& owner_;
  GLint framebuffer_ = 0, viewport_[4] = {0, 0, 0, 0}, scissor_box_[4] = {0, 0, 0, 0};
  GLint src_rgb_ = 0, dst_rgb_ = 0, src_alpha_ = 0, dst_alpha_ = 0;
  GLfloat clear_color_[4] = {0, 0, 0, 0};
  GLboolean scissor_ = GL_FALSE, blend_ = GL_FALSE;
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
  batches_.clear();
  spare_.reset();
  scratch_.reset();
  fns_->remove(1, &framebuffer_);
}

TextureHandle GlStrokeTextures::create(uint32_t width, uint32_t height) {
  // Texture pixels are screen pixels only at a framebuffer scale of 1.
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  if (framebuffer_ == 0 || scale.x != 1.0f || scale.y != 1.0f) return kNoTexture;
  note_texture_written();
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
  note_texture_written();
  if (SDL_GL_GetCurrentContext() != nullptr) glDeleteTextures(1, &id);
}

void GlStrokeTextures::draw_strokes(std::span<const RunStroke> strokes, const ViewTransform& view,
                                    float display_w, float display_h) {
  const auto flush = [&] {
    if (indices_.empty()) return;
    const StrokeBufferHandle h = buffers_->create(vertices_, indices_);
    vertices_.clear();
    indices_.clear();
    if (h == kNoStrokeBuffer) return;
    const StrokeBufferHandle one[1] = {h};
    buffers_->draw_now(one, view, display_w, display_h);
    buffers_->destroy(h);
    glFlush();
  };
  vertices_.clear();
  indices_.clear();
  for (const RunStroke& s : strokes) {
    const std::span<const uint32_t> all(s.mesh->indices);
    const size_t first = std::min(s.first_triangle, all.size() / 3);
    const size_t count = std::min(s.triangles, all.size() / 3 - first);
    if (first == 0 && count * 3 == all.size() && s.mesh->positions.size() <= kPieceVertices) {
      if (vertices_.size() + s.mesh->positions.size() > kPieceVertices) flush();
      append_triangles(s, all);
      continue;
    }
    // A long stroke, or a part of one, goes in pieces of its own.
    flush();
    constexpr size_t kPieceTriangles = kPieceVertices / 3;
    for (size_t t = first; t < first + count; t += kPieceTriangles) {
      const size_t n = std::min(kPieceTriangles, first + count - t);
      append_triangles(s, all.subspan(t * 3, n * 3));
      flush();
    }
  }
  flush();
}

void GlStrokeTextures::append_triangles(const RunStroke& s, std::span<const uint32_t> indices) {
  const std::vector<Vec2>& positions = s.mesh->positions;
  uint32_t lo = UINT32_MAX, hi = 0;
  for (const uint32_t i : indices) {
    lo = std::min(lo, i);
    hi = std::max(hi, i);
  }
  if (indices.empty() || hi >= positions.size()) return;
  const auto base = static_cast<uint32_t>(vertices_.size());
  // A ribbon's triangles use the vertices around them: the span they reach
  // is copied, unless it is far larger than they are (a fan's centre).
  if (size_t{hi - lo} + 1 <= 2 * indices.size()) {
    for (uint32_t v = lo; v <= hi; ++v) vertices_.push_back({positions[v], s.color});
    for (const uint32_t i : indices) indices_.push_back(base + (i - lo));
    return;
  }
  for (const uint32_t i : indices) {
    indices_.push_back(static_cast<uint32_t>(vertices_.size()));
    vertices_.push_back({positions[i], s.color});
  }
}

void GlStrokeTextures::aim(const StrokeTextureTile& tile) const {
  const ImGuiIO& io = ImGui::GetIO();
  const auto display_h = static_cast<GLsizei>(io.DisplaySize.y);
  glViewport(-tile.x0, static_cast<GLint>(tile.height) - display_h + tile.y0,
             static_cast<GLsizei>(io.DisplaySize.x), display_h);
}

bool GlStrokeTextures::attach(TextureHandle texture) {
  fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
  fns_->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_name(texture), 0);
  return fns_->status(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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
  const GLint x = area.x0 - tile.x0, y = th - (area.y1 - tile.y0);
  glScissor(x, y, area.width(), area.height());
  if (clear) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    // Strokes added on top blend over what the texture holds.
    scratch_->fill_from(gl_name(tile.texture), tile.height);
  }
  aim(tile);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  draw_strokes(strokes, view, display_w, display_h);
  fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glScissor(x, y, area.width(), area.height());
  scratch_->resolve_into(tile.height);
  return true;
}

void GlStrokeTextures::draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
                            std::span<const RunStroke> strokes, const ViewTransform& view) {
  if (framebuffer_ == 0 || !live_.contains(gl_name(tile.texture)) || area.empty()) return;
  note_texture_written();
  const ImGuiIO& io = ImGui::GetIO();
  const float display_w = io.DisplaySize.x, display_h = io.DisplaySize.y;
  const auto th = static_cast<GLint>(tile.height);
  const Saved saved(*this);
  if (!attach(tile.texture)) return;
  glEnable(GL_SCISSOR_TEST);
  if (scratch_ && draw_through_scratch(tile, area, clear, strokes, view)) return;
  aim(tile);
  glScissor(area.x0 - tile.x0, th - (area.y1 - tile.y0), area.width(), area.height());
  if (clear) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  draw_strokes(strokes, view, display_w, display_h);
}

void GlStrokeTextures::prepare(uint32_t width, uint32_t height) {
  if (framebuffer_ == 0 || !scratch_ || spare_) return;
  const TextureHandle texture = create(width, height);
  if (texture == kNoTexture) return;
  // A redraw of its own, through the very path of a layer's (no layer has
  // this id): its ending leaves its scratch as the spare.
  constexpr uint64_t kWarmUp = ~uint64_t{0};
  const StrokeTextureTile tile{texture, width, height, 0, 0};
  const CachedStrokeMesh mesh(warm_up_mesh(width, height));
  const RunStroke stroke{0, &mesh, Rgba{0, 0, 0, 0}};
  const PixelRect all{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (begin_batches(kWarmUp, tile)) {
    draw_batch(kWarmUp, tile, {&stroke, 1}, ViewTransform{}, all);
    end_batches(kWarmUp);
  }
  // A stroke added on top goes through the scratch of the draws at once:
  // grown now, the first pen-up does not wait for its memory, which a
  // software driver zeroes (some 30 ms of that frame).
  draw(tile, all, false, {&stroke, 1}, ViewTransform{});
  destroy(texture);
}

bool GlStrokeTextures::begin_batches(uint64_t batch, const StrokeTextureTile& tile) {
  end_batches(batch);
  if (framebuffer_ == 0 || !live_.contains(gl_name(tile.texture))) return false;
  std::unique_ptr<GlStrokeScratch> kept;
  if (scratch_) {
    const uint64_t bytes = budget_mul(rgba_bytes(tile.width, tile.height),
                                      static_cast<uint64_t>(scratch_->samples()));
    if (!MemoryBudget::process().allows(bytes)) return false;
    // The last batches' scratch, if they left one, saves making one: on a
    // software driver that costs about what a batch does.
    kept = spare_ ? std::move(spare_) : scratch_->another();
    if (!kept) return false;
  }
  note_texture_written();
  const Saved saved(*this);
  if (!attach(tile.texture)) return false;
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (kept) {
    if (!kept->bind(tile.width, tile.height)) return false;
    glClear(GL_COLOR_BUFFER_BIT);
  }
  batches_[batch] = std::move(kept);
  glFinish();
  return true;
}

void GlStrokeTextures::draw_batch(uint64_t batch, const StrokeTextureTile& tile,
                                  std::span<const RunStroke> strokes, const ViewTransform& view,
                                  PixelRect show) {
  const auto it = batches_.find(batch);
  if (framebuffer_ == 0 || it == batches_.end() || !live_.contains(gl_name(tile.texture))) return;
  const auto w = static_cast<int32_t>(tile.width), h = static_cast<int32_t>(tile.height);
  const PixelRect all{tile.x0, tile.y0, tile.x0 + w, tile.y0 + h};
  if (!it->second) {
    // Blended straight into the texture, the batches blend as one draw.
    if (!strokes.empty()) draw(tile, all, false, strokes, view);
    glFinish();
    return;
  }
  GlStrokeScratch& kept = *it->second;
  const ImGuiIO& io = ImGui::GetIO();
  {
    const Saved saved(*this);
    if (!attach(tile.texture) || !kept.bind(tile.width, tile.height)) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    aim(tile);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw_strokes(strokes, view, io.DisplaySize.x, io.DisplaySize.y);
    const PixelRect area = intersect(show, all);
    if (!area.empty()) {
      note_texture_written();
      fns_->bind(GL_DRAW_FRAMEBUFFER, framebuffer_);
      glScissor(area.x0 - tile.x0, h - (area.y1 - tile.y0), area.width(), area.height());
      kept.resolve_into(tile.height);
    }
  }
  glFinish();
}

void GlStrokeTextures::end_batches(uint64_t batch) {
  const auto it = batches_.find(batch);
  if (it == batches_.end()) return;
  if (it->second && !spare_) spare_ = std::move(it->second);
  batches_.erase(it);
}

}  // namespace morv
