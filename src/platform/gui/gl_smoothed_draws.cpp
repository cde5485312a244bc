#include "platform/gui/gl_smoothed_draws.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>

#include "imgui.h"
#include "io/memory_budget.hpp"
#include "platform/gui/frame_look.hpp"
#include "platform/gui/gl_program.hpp"
#include "platform/gui/gl_stroke_scratch.hpp"

namespace morv {

struct GlSmoothedDraws::Run : Bounds {
  // Framebuffer pixels, rows from the bottom.
  struct Pixels {
    GLint x = 0, y = 0, width = 0, height = 0;
  };
  GlSmoothedDraws* owner = nullptr;
  // Set when the run is drawn: the framebuffer pixels its rectangles cover
  // (in rectangles that share none), the framebuffer it was drawn over, and
  // whether the scratch took it.
  std::vector<Pixels> pixels;
  GLint framebuffer = 0, framebuffer_height = 0;
  bool on_scratch = false;
  bool over = false;  // its mean blended over the window, not copied from it
};

namespace {

using Rect = GlSmoothedDraws::Rect;

float area(const Rect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }

Rect box(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// What joining two rectangles into their box adds to the pixels filled.
float waste(const Rect& a, const Rect& b) { return area(box(a, b)) - area(a) - area(b); }

// Adds to `apart` (rectangles that share no pixel) the pixels of `r` that
// none of them holds: a mean blended over the window must be blended once.
template <typename Pixels>
void add_apart(std::vector<Pixels>& apart, Pixels r) {
  std::vector<Pixels> pieces = {r}, rest;
  for (const Pixels& k : apart) {
    rest.clear();
    for (const Pixels& p : pieces) {
      const GLint x0 = std::max(p.x, k.x), x1 = std::min(p.x + p.width, k.x + k.width);
      const GLint y0 = std::max(p.y, k.y), y1 = std::min(p.y + p.height, k.y + k.height);
      if (x0 >= x1 || y0 >= y1) {
        rest.push_back(p);
        continue;
      }
      // What lies below, above, left and right of the shared part.
      if (p.y < y0) rest.push_back({p.x, p.y, p.width, y0 - p.y});
      if (y1 < p.y + p.height) rest.push_back({p.x, y1, p.width, p.y + p.height - y1});
      if (p.x < x0) rest.push_back({p.x, y0, x0 - p.x, y1 - y0});
      if (x1 < p.x + p.width) rest.push_back({x1, y0, p.x + p.width - x1, y1 - y0});
    }
    pieces.swap(rest);
  }
  apart.insert(apart.end(), pieces.begin(), pieces.end());
}

// Calls `draw` within the scissor of each of a run's pixel rectangles.
template <typename Pixels, typename Draw>
void in_each_rectangle(const Pixels& pixels, Draw draw) {
  GLint scissor[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
  glEnable(GL_SCISSOR_TEST);
  for (const auto& p : pixels) {
    glScissor(p.x, p.y, p.width, p.height);
    draw();
  }
  glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  if (scissored == GL_FALSE) glDisable(GL_SCISSOR_TEST);
}

using BindFramebuffer = void (*)(GLenum, GLuint);

BindFramebuffer bind_framebuffer() {
  static BindFramebuffer bind = nullptr;
  if (bind == nullptr) load_gl_function(bind, "glBindFramebuffer");
  return bind;
}

}  // namespace

void GlSmoothedDraws::Bounds::add(Rect r) {
  // A rectangle joins another when their box covers no more than the two
  // do (they overlap at least as much as the box adds); the box may then
  // join a third.
  for (bool joined = true; joined;) {
    joined = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      if (waste(*it, r) <= 0.0f) {
        r = box(*it, r);
        rects_.erase(it);
        joined = true;
        break;
      }
    }
  }
  rects_.push_back(r);
  if (rects_.size() <= kMaxRects) return;
  // Too many: the two whose box adds the least become one.
  size_t best_a = 0, best_b = 1;
  for (size_t a = 0; a < rects_.size(); ++a) {
    for (size_t b = a + 1; b < rects_.size(); ++b) {
      if (waste(rects_[a], rects_[b]) < waste(rects_[best_a], rects_[best_b])) {
        best_a = a;
        best_b = b;
      }
    }
  }
  const Rect joined = box(rects_[best_a], rects_[best_b]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_b));
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_a));
  add(joined);
}

GlSmoothedDraws::GlSmoothedDraws() = default;

GlSmoothedDraws::~GlSmoothedDraws() {
  if (copy_ != 0 && SDL_GL_GetCurrentContext() != nullptr) glDeleteTextures(1, &copy_);
}

void GlSmoothedDraws::make_scratch() {
  made_ = true;
  if (SDL_GL_GetCurrentContext() == nullptr || bind_framebuffer() == nullptr) return;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  if (samples > 1) return;
  scratch_ = GlStrokeScratch::make();
}

GlSmoothedDraws::Bounds* GlSmoothedDraws::begin(ImDrawList* list) {
  if (!made_) make_scratch();
  if (!scratch_) return nullptr;
  const int frame = ImGui::GetFrameCount();
  if (frame != runs_frame_) {
    runs_.clear();
    runs_frame_ = frame;
  }
  runs_.push_back(std::make_unique<Run>());
  Run& run = *runs_.back();
  run.owner = this;
  list->AddCallback(&GlSmoothedDraws::start_run, &run);
  return &run;
}

void GlSmoothedDraws::end(ImDrawList* list, Bounds* bounds) {
  if (bounds != nullptr) list->AddCallback(&GlSmoothedDraws::finish_run, static_cast<Run*>(bounds));
}

bool GlSmoothedDraws::add_to_digest(const ImDrawCmd& command, FrameDigest& digest) {
  if (command.UserCallback != &start_run && command.UserCallback != &finish_run) return false;
  const Run& run = *static_cast<const Run*>(command.UserCallbackData);
  for (const Rect& r : run.rects()) digest.add_value(r);
  digest.add_value(run.any_order());
  return true;
}

void GlSmoothedDraws::start_run(const ImDrawList*, const ImDrawCmd* command) {
  Run& run = *static_cast<Run*>(command->UserCallbackData);
  run.on_scratch = false;
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  const auto fb_w = static_cast<GLint>(data->DisplaySize.x * scale.x);
  const auto fb_h = static_cast<GLint>(data->DisplaySize.y * scale.y);
  const auto pixel = [](float v, float o, float k, GLint limit) {
    return static_cast<GLint>(std::clamp((v - o) * k, 0.0f, static_cast<float>(limit)));
  };
  run.pixels.clear();
  for (const Rect& b : run.rects()) {
    const GLint x0 = pixel(std::floor(b.x0), off.x, scale.x, fb_w);
    const GLint y0 = pixel(std::floor(b.y0), off.y, scale.y, fb_h);
    const GLint x1 = pixel(std::ceil(b.x1), off.x, scale.x, fb_w);
    const GLint y1 = pixel(std::ceil(b.y1), off.y, scale.y, fb_h);
    if (x1 > x0 && y1 > y0) add_apart(run.pixels, {x0, fb_h - y1, x1 - x0, y1 - y0});
  }
  if (run.pixels.empty()) return;

  GlSmoothedDraws& owner = *run.owner;
  GlStrokeScratch& scratch = *owner.scratch_;
  const uint64_t bytes =
      budget_mul(rgba_bytes(static_cast<uint32_t>(fb_w), static_cast<uint32_t>(fb_h)),
                 static_cast<uint64_t>(scratch.samples() + 1));
  if (!MemoryBudget::process().allows(bytes)) return;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &run.framebuffer);
  run.framebuffer_height = fb_h;
  // The run's draws start over transparent samples and their mean is
  // blended over the window; else over the window's pixels within the run,
  // copied to every sample, so that they blend sample by sample over what
  // lies beneath, as on a multisampled window (blending among themselves
  // first would not give the same colours where a bright translucent
  // stroke saturates).
  run.over = run.any_order();
  if (!run.over && !owner.copy_window(run, fb_w, fb_h)) return;
  if (!scratch.bind(static_cast<uint32_t>(fb_w), static_cast<uint32_t>(fb_h))) {
    bind_framebuffer()(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(run.framebuffer));
    return;
  }
  if (run.over) {
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    in_each_rectangle(run.pixels, [] { glClear(GL_COLOR_BUFFER_BIT); });
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
  } else {
    in_each_rectangle(run.pixels,
                      [&] { scratch.fill_from(owner.copy_, static_cast<uint32_t>(fb_h)); });
  }
  run.on_scratch = true;
}

bool GlSmoothedDraws::copy_window(const Run& run, int width, int height) {
  GLint bound = 0, read = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  clear_gl_errors();
  if (copy_ == 0) glGenTextures(1, &copy_);
  glBindTexture(GL_TEXTURE_2D, copy_);
  if (width > copy_width_ || height > copy_height_) {
    copy_width_ = std::max(width, copy_width_);
    copy_height_ = std::max(height, copy_height_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copy_width_, copy_height_, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
  bind_framebuffer()(GL_READ_FRAMEBUFFER, static_cast<GLuint>(run.framebuffer));
  for (const Run::Pixels& p : run.pixels) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.x, p.y, p.width, p.height);
  }
  bind_framebuffer()(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  if (glGetError() == GL_NO_ERROR) return true;
  copy_width_ = copy_height_ = 0;
  return false;
}

void GlSmoothedDraws::finish_run(const ImDrawList*, const ImDrawCmd* command) {
  Run& run = *static_cast<Run*>(command->UserCallbackData);
  if (!run.on_scratch) return;
  run.on_scratch = false;
  bind_framebuffer()(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(run.framebuffer));
  GlStrokeScratch& scratch = *run.owner->scratch_;
  in_each_rectangle(run.pixels, [&] {
    scratch.resolve_into(static_cast<uint32_t>(run.framebuffer_height), run.over);
  });
}

}  // namespace morv
