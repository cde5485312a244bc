#include "platform/gui/gl_texture_store.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/i18n.hpp"
#include "platform/gui/frame_look.hpp"
#include "platform/gui/gl_program.hpp"

namespace morv {
namespace {

GLuint gl_name(TextureHandle handle) { return static_cast<GLuint>(handle); }

// One side of a level's changed span and the span of the next level it
// changes. A halving of an even side (or a side of one) maps each smaller
// pixel to whole pixels above it, so the span can be filtered alone with
// the sample positions of a whole-level pass; an odd side is stretched by a
// factor that is not two, and only the whole side samples alike.
struct Span {
  int32_t src0 = 0, src1 = 0;  // in the larger level
  int32_t dst0 = 0, dst1 = 0;  // in the smaller one
};

Span halve(int32_t side, int32_t from, int32_t to) {
  if (side == 1) return {0, 1, 0, 1};
  if (side % 2 != 0) return {0, side, 0, side / 2};
  const int32_t d0 = from / 2, d1 = (to + 1) / 2;
  return {2 * d0, 2 * d1, d0, d1};
}

// The driver's filter for a halving on both sides (or a side of one, read
// as a pixel beside itself): the mean of each pair across, rounded up,
// then the rounded-up mean of the two. Only used where the driver was seen
// to give exactly this (cpu_filter_matches_driver).
uint32_t mean_up(uint32_t a, uint32_t b) {
  // Byte by byte, (a + b + 1) / 2 is a | b less half of a ^ b: no byte
  // carries into the next.
  return (a | b) - (((a ^ b) & 0xfefefefeu) >> 1);
}

// Filters `src` (src_width × src_height pixels, packed rows) into the level
// below; a side of one stays one.
void halve_on_cpu(const uint32_t* src, int32_t src_width, int32_t src_height, uint32_t* dst) {
  const int32_t width = std::max(src_width / 2, 1), height = std::max(src_height / 2, 1);
  const size_t down = src_height == 1 ? 0 : size_t(src_width);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* top = src + 2 * down * size_t(y);
    const uint32_t* bottom = top + down;
    uint32_t* out = dst + size_t(y) * size_t(width);
    if (src_width == 1) {
      out[0] = mean_up(top[0], bottom[0]);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      out[x] =
          mean_up(mean_up(top[2 * x], top[2 * x + 1]), mean_up(bottom[2 * x], bottom[2 * x + 1]));
    }
  }
}

// Whether halve_on_cpu gives what the driver's rebuild gives, on noise
// halved down to one pixel through a side of one. Drivers round their
// filter differently, and a rebuild over a rectangle must match a whole one.
bool cpu_filter_matches_driver(void (*generate_mipmap)(unsigned int)) {
  constexpr int32_t kWidth = 64, kHeight = 16;
  std::vector<uint32_t> level(size_t(kWidth) * kHeight);
  uint32_t state = 0x2545f491u;
  for (uint32_t& pixel : level) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    pixel = state;
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return false;
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               level.data());
  generate_mipmap(GL_TEXTURE_2D);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  bool same = true;
  std::vector<uint32_t> mine, driver;
  for (int32_t w = kWidth, h = kHeight, i = 1; same && (w > 1 || h > 1); ++i) {
    mine.resize(size_t(std::max(w / 2, 1)) * size_t(std::max(h / 2, 1)));
    halve_on_cpu(level.data(), w, h, mine.data());
    driver.assign(mine.size(), 0);
    glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
    same = mine == driver;
    level.swap(mine);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  glDeleteTextures(1, &id);
  return same && glGetError() == GL_NO_ERROR;
}

// Levels halved on both sides are filtered on the processor on a software
// rasteriser, whose every blit is a pass of its threads waited for (about
// 0.2 ms a level whatever its size, more than a dab's pixels cost) and where
// reading a level back is a copy; on a device the blits run on their own
// and a read back would stall. Asked on the context current here.
bool filter_on_cpu_here(void (*generate_mipmap)(unsigned int)) {
  return gl_renderer_is_software() && cpu_filter_matches_driver(generate_mipmap);
}

// The levels of a texture of that size: its whole chain with mipmaps.
int level_count(uint32_t width, uint32_t height, bool mipmaps) {
  int levels = 1;
  while (mipmaps && (width >> levels > 0 || height >> levels > 0)) ++levels;
  return levels;
}

}  // namespace

bool gl_renderer_is_software() {
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return false;
  const std::string_view renderer(name);
  for (const std::string_view soft : {"llvmpipe", "softpipe", "swrast"}) {
    if (renderer.find(soft) != std::string_view::npos) return true;
  }
  return false;
}

// Two framebuffers through which one level of a texture is filtered into
// the next over a rectangle, as the whole-texture rebuild does for every
// level.
struct GlTextureStore::Framebuffers {
  void (*gen)(GLsizei, GLuint*) = nullptr;
  void (*remove)(GLsizei, const GLuint*) = nullptr;
  void (*bind)(GLenum, GLuint) = nullptr;
  void (*attach)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  GLenum (*status)(GLenum) = nullptr;
  void (*blit)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
               GLenum) = nullptr;
  GLuint read = 0, draw = 0;
  std::vector<uint32_t> source, filtered;  // RGBA8 pixels, kept between refreshes

  // Filters the span of the attached level into `level` a strip of rows at
  // a time: a band of a large picture read back whole would take pages
  // (8 MB for a band of 4096²) that the frame pays to fault in. A strip's
  // rows are even, so each halves alone; a side of one is one strip.
  void halve_in_strips(GLint level, const Span& x, const Span& y) {
    constexpr int32_t kStripPixels = 1 << 16;
    const int32_t src_width = x.src1 - x.src0, dst_width = x.dst1 - x.dst0;
    const int32_t strip = std::max<int32_t>(2, (kStripPixels / src_width) & ~1);
    for (int32_t y0 = y.src0; y0 < y.src1; y0 += strip) {
      const int32_t rows = std::min(strip, y.src1 - y0);
      const int32_t dst_y0 = y.dst0 + (y0 - y.src0) / 2, dst_rows = std::max(rows / 2, 1);
      source.resize(size_t(src_width) * size_t(rows));
      filtered.resize(size_t(dst_width) * size_t(dst_rows));
      glReadPixels(x.src0, y0, src_width, rows, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
      halve_on_cpu(source.data(), src_width, rows, filtered.data());
      glTexSubImage2D(GL_TEXTURE_2D, level, x.dst0, dst_y0, dst_width, dst_rows, GL_RGBA,
                      GL_UNSIGNED_BYTE, filtered.data());
    }
  }

  bool open() {
    if (!(load_gl_function(gen, "glGenFramebuffers") &&
          load_gl_function(remove, "glDeleteFramebuffers") &&
          load_gl_function(bind, "glBindFramebuffer") &&
          load_gl_function(attach, "glFramebufferTexture2D") &&
          load_gl_function(status, "glCheckFramebufferStatus") &&
          load_gl_function(blit, "glBlitFramebuffer"))) {
      return false;
    }
    gen(1, &read);
    gen(1, &draw);
    return read != 0 && draw != 0;
  }
  ~Framebuffers() {
    if (remove == nullptr || SDL_GL_GetCurrentContext() == nullptr) return;
    if (read != 0) remove(1, &read);
    if (draw != 0) remove(1, &draw);
  }
};

GlTextureStore::GlTextureStore() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  max_side_ = side > 0 ? static_cast<uint32_t>(side) : 0;
  generate_mipmap_ =
      reinterpret_cast<void (*)(unsigned int)>(SDL_GL_GetProcAddress("glGenerateMipmap"));
  // A name is not enough: a loader may hand out an address for a function
  // the context lacks.
  if (SDL_GL_ExtensionSupported("GL_ARB_texture_storage") == SDL_TRUE) {
    tex_storage_ =
        reinterpret_cast<decltype(tex_storage_)>(SDL_GL_GetProcAddress("glTexStorage2D"));
  }
}

GlTextureStore::~GlTextureStore() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  // Before the textures: the one whose storage is being made is finished
  // first; every name held, made or not, is then deleted here.
  worker_.reset();
  framebuffers_.reset();
  for (const auto& [name, held] : live_) {
    const GLuint id = gl_name(held.info.handle);
    glDeleteTextures(1, &id);
  }
}

// The texture of that name (made if new) bound, with its filtering set;
// the caller fills it and binds `previous` back.
Result<GlTextureStore::Bound> GlTextureStore::bind_named(std::string_view name,
                                                         TextureFiltering filtering) {
  const auto it = live_.find(name);
  GLuint id = 0;
  if (it != live_.end()) {
    id = gl_name(it->second.info.handle);
  } else {
    glGenTextures(1, &id);
    if (id == 0) return Error{std::string(tr("texture refusée", "texture refused"))};
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  const bool mipmaps = filtering == TextureFiltering::LinearMipmaps && generate_mipmap_ != nullptr;
  set_picture_sampling(mipmaps);
  return Bound{id, previous, mipmaps};
}

Result<TextureInfo> GlTextureStore::upload(std::string_view name, uint32_t width, uint32_t height,
                                           std::span<const uint8_t> rgba, SourceAlpha alpha,
                                           TextureFiltering filtering) {
  note_texture_written();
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
  bool same_size =
      it != live_.end() && it->second.info.width == width && it->second.info.height == height;
  // Storage made once for all levels keeps its size: another size is
  // another texture. Storage still being made is not written into.
  if (it != live_.end() && it->second.immutable && (!same_size || it->second.pending)) {
    release(name);
    it = live_.end();
    same_size = false;
  }
  const bool immutable = same_size && it->second.immutable;
  const Result<Bound> bound = bind_named(name, filtering);
  if (!bound) return Error{bound.error()};
  const auto [id, previous, mipmaps] = *bound;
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
  live_[std::string(name)] = Held{info, mipmaps, {}, immutable};
  return info;
}

Result<void> GlTextureStore::update(std::string_view name, PixelRect rect,
                                    std::span<const uint8_t> image, uint32_t image_width) {
  note_texture_written();
  const auto it = live_.find(name);
  if (it == live_.end()) return Error{std::string(tr("texture inconnue", "unknown texture"))};
  if (it->second.pending) {
    return Error{std::string(tr("texture pas encore prête", "texture not ready yet"))};
  }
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
  if (it->second.mipmaps) it->second.stale = unite(it->second.stale, rect);
  return Result<void>::success();
}

Result<TextureInfo> GlTextureStore::allocate(std::string_view name, uint32_t width, uint32_t height,
                                             TextureFiltering filtering) {
  note_texture_written();
  if (max_side_ == 0)
    return Error{std::string(tr("pas de contexte graphique", "no graphics context"))};
  if (auto ok = check_texture_upload(width, height, size_t{width} * height * 4, max_side_); !ok) {
    return Error{ok.error()};
  }
  // Fresh storage: an immutable texture cannot be made again in place.
  release(name);
  const Result<Bound> bound = bind_named(name, filtering);
  if (!bound) return Error{bound.error()};
  const auto [id, previous, mipmaps] = *bound;
  make_storage(width, height, level_count(width, height, mipmaps));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  const TextureInfo info{TextureHandle{id}, width, height};
  live_[std::string(name)] = Held{info, mipmaps, {}, tex_storage_ != nullptr};
  return info;
}

// Every level is made empty here: generating them would filter the whole
// undefined picture, the very work the pieces spread over frames.
void GlTextureStore::make_storage(uint32_t width, uint32_t height, int levels) {
  auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  // Level by level, a driver may make the storage of the whole chain anew
  // (and clear it) for each level: thirteen times for a 4096² picture.
  if (tex_storage_ != nullptr) {
    tex_storage_(GL_TEXTURE_2D, levels, GL_RGBA8, w, h);
    return;
  }
  for (GLint level = 0; level < levels; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
}

Result<TextureInfo> GlTextureStore::allocate_later(std::string_view name, uint32_t width,
                                                   uint32_t height, TextureFiltering filtering) {
  note_texture_written();
  open_worker();
  if (!worker_ || !worker_->usable()) return allocate(name, width, height, filtering);
  if (auto ok = check_texture_upload(width, height, size_t{width} * height * 4, max_side_); !ok) {
    return Error{ok.error()};
  }
  release(name);
  GLuint id = 0;
  glGenTextures(1, &id);
  if (id == 0) return Error{std::string(tr("texture refusée", "texture refused"))};
  const bool mipmaps = filtering == TextureFiltering::LinearMipmaps && generate_mipmap_ != nullptr;
  worker_->start(
      {id, level_count(width, height, mipmaps), static_cast<int>(width), static_cast<int>(height)});
  const TextureInfo info{TextureHandle{id}, width, height};
  live_[std::string(name)] = Held{info, mipmaps, {}, true, true};
  return info;
}

void GlTextureStore::open_worker() {
  if (worker_tried_ || max_side_ == 0) return;
  worker_tried_ = true;
  // The check of the driver's filter makes the driver build its programs
  // for a rebuild (some 60 ms on a software driver): asked of the worker,
  // it holds up no frame.
  worker_ = GlStorageWorker::open(
      tex_storage_, [answer = driver_filter_, generate_mipmap = generate_mipmap_] {
        answer->store(filter_on_cpu_here(generate_mipmap) ? kFilterOnCpu : kFilterOnDriver);
      });
}

void GlTextureStore::prepare_large_textures() {
  if (max_side_ == 0) return;
  open_worker();
  open_framebuffers();
}

bool GlTextureStore::storage_ready(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end()) return false;
  Held& held = it->second;
  if (!held.pending) return true;
  const GlStorageWorker::State state = worker_->poll(gl_name(held.info.handle));
  if (state == GlStorageWorker::State::Pending) return false;
  note_texture_written();
  held.pending = false;
  if (state == GlStorageWorker::State::Failed) {
    // As allocate would have: the storage made here, once.
    const Result<Bound> bound =
        bind_named(name, held.mipmaps ? TextureFiltering::LinearMipmaps : TextureFiltering::Linear);
    if (bound) {
      make_storage(held.info.width, held.info.height,
                   level_count(held.info.width, held.info.height, held.mipmaps));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound->previous));
    }
  }
  return true;
}

void GlTextureStore::refresh_mipmaps(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end() || it->second.stale.empty()) return;
  note_texture_written();
  Held& held = it->second;
  const PixelRect whole{0, 0, static_cast<int32_t>(held.info.width),
                        static_cast<int32_t>(held.info.height)};
  // A whole rebuild filters every level of a large page (about 12 ms for
  // 4096² on a software driver); a brush dab changes a few hundred pixels.
  if (held.stale == whole || !refresh_mipmaps_over(held)) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, gl_name(held.info.handle));
    generate_mipmap_(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }
  held.stale = {};
}

GlTextureStore::Framebuffers& GlTextureStore::open_framebuffers() {
  if (framebuffers_) return *framebuffers_;
  framebuffers_ = std::make_unique<Framebuffers>();
  if (!framebuffers_->open() || generate_mipmap_ == nullptr) {
    framebuffers_->blit = nullptr;
  } else if (!worker_) {
    driver_filter_->store(filter_on_cpu_here(generate_mipmap_) ? kFilterOnCpu : kFilterOnDriver);
  }
  return *framebuffers_;
}

bool GlTextureStore::refresh_mipmaps_over(const Held& held) {
  Framebuffers& fb = open_framebuffers();
  if (fb.blit == nullptr) return false;
  GLint read_before = 0, draw_before = 0, texture_before = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_before);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_before);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_before);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  // The scissor box of the last draw would clip the copy.
  glDisable(GL_SCISSOR_TEST);
  fb.bind(GL_READ_FRAMEBUFFER, fb.read);
  fb.bind(GL_DRAW_FRAMEBUFFER, fb.draw);
  const GLuint id = gl_name(held.info.handle);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  auto w = static_cast<int32_t>(held.info.width), h = static_cast<int32_t>(held.info.height);
  PixelRect stale = held.stale;
  // Once a level is blitted the rest are too: reading it back would wait
  // for the rasteriser.
  // Until the worker has answered (or when it never can), the driver's
  // blits give what the processor's filter would.
  bool on_cpu = driver_filter_->load() == kFilterOnCpu;
  bool done = true;
  for (GLint level = 1; w > 1 || h > 1; ++level) {
    on_cpu = on_cpu && (w == 1 || w % 2 == 0) && (h == 1 || h % 2 == 0);
    fb.attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, level - 1);
    if (!on_cpu) {
      fb.attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, level);
    }
    if (fb.status(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        (!on_cpu && fb.status(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)) {
      // The whole rebuild that follows writes every level again.
      done = false;
      break;
    }
    const Span x = halve(w, stale.x0, stale.x1), y = halve(h, stale.y0, stale.y1);
    if (on_cpu) {
      fb.halve_in_strips(level, x, y);
    } else {
      fb.blit(x.src0, y.src0, x.src1, y.src1, x.dst0, y.dst0, x.dst1, y.dst1, GL_COLOR_BUFFER_BIT,
              GL_LINEAR);
    }
    stale = {x.dst0, y.dst0, x.dst1, y.dst1};
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  fb.attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  fb.attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  fb.bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_before));
  fb.bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_before));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_before));
  if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
  return done;
}

void GlTextureStore::rename(std::string_view from, std::string_view to) {
  const auto it = live_.find(from);
  if (it == live_.end()) return;
  note_texture_written();
  Held held = it->second;
  live_.erase(it);
  release(to);
  live_[std::string(to)] = held;
}

std::optional<TextureInfo> GlTextureStore::find(std::string_view name) const {
  const auto it = live_.find(name);
  if (it == live_.end()) return std::nullopt;
  return it->second.info;
}

void GlTextureStore::release(std::string_view name) {
  const auto it = live_.find(name);
  if (it == live_.end()) return;
  note_texture_written();
  const GLuint id = gl_name(it->second.info.handle);
  // From a photo layer's size on, the driver's unmapping of the memory
  // took tens of milliseconds of the frame that let the picture go.
  constexpr uint64_t kFreedElsewhere = uint64_t{16} << 20;
  const TextureInfo& info = it->second.info;
  if (it->second.pending) {
    worker_->cancel(id);
  } else if (worker_ && worker_->usable() &&
             uint64_t{info.width} * info.height * 4 >= kFreedElsewhere) {
    worker_->dispose(id);
  } else {
    glDeleteTextures(1, &id);
  }
  live_.erase(it);
}

}  // namespace morv
