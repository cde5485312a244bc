// A 4× multisampled surface on which strokes are drawn before being
// averaged into a texture or the window, so that their edges are smoothed
// while the window itself keeps one sample a pixel.
//
// Scratch pixel (x, y) is pixel (x, y) of a texture of `height` rows, or
// (x, height − 1 − y) when the scratch is upside down: drawn so when the
// window's samples lie where the scratch's lie mirrored top to bottom (a
// driver that keeps the window's rows the other way up), so that a stroke
// covers the same samples of a pixel in both.
#pragma once

#include <cstdint>
#include <memory>

namespace morv {

class GlStrokeScratch {
 public:
  static constexpr int kSamples = 4;
  // Made on the current context; null if the driver lacks what it takes.
  // The window's framebuffer must be bound for drawing (a multisampled one
  // tells where its samples lie).
  static std::unique_ptr<GlStrokeScratch> make();
  // Another scratch with this one's samples and programs, holding nothing
  // yet (bind grows it); null if the driver refuses its objects.
  std::unique_ptr<GlStrokeScratch> another() const;
  ~GlStrokeScratch();
  GlStrokeScratch(const GlStrokeScratch&) = delete;
  GlStrokeScratch& operator=(const GlStrokeScratch&) = delete;

  int samples() const { return samples_; }
  // Binds the scratch for drawing, grown to hold width × height; false when
  // it cannot be (nothing is bound then).
  bool bind(uint32_t width, uint32_t height);
  bool upside_down() const { return upside_down_; }
  // With the scratch bound: every sample within the scissor takes the
  // pixel of `texture`, of `height` rows, the scratch pixel stands for.
  void fill_from(unsigned texture, uint32_t height);
  // With a framebuffer of `height` rows bound: every pixel within the
  // scissor takes the mean of the samples of the scratch pixel standing
  // for it.
  void resolve_into(uint32_t height);

 private:
  struct Gl;  // the entry points and programs
  GlStrokeScratch() = default;
  // Draws a quad over the viewport through `program`, which reads the
  // texture `texture` bound to `target` on unit 0.
  void draw_quad(unsigned program, unsigned target, unsigned texture, uint32_t height);

  std::shared_ptr<Gl> gl_;
  int samples_ = 0;
  bool upside_down_ = false;
  unsigned framebuffer_ = 0, texture_ = 0, vertex_array_ = 0;
  uint32_t width_ = 0, height_ = 0;
};

}  // namespace morv
