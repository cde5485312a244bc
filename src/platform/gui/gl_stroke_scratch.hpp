// A 4× multisampled surface on which strokes are drawn before being
// averaged into a texture or the window, so that their edges are smoothed
// while the window itself keeps one sample a pixel.
//
// Its samples lie within a pixel where a 4× multisampled window's would, so
// that a stroke covers the same samples as it did on the editor's former
// multisampled window: a driver that keeps a window's rows top to bottom
// places its samples mirrored from a framebuffer's, and where it can keep a
// framebuffer's rows so too, the scratch's are kept so (its memory then
// holds scratch pixel (x, y) in row height − 1 − y, which only the resolve
// reads).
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
  // With the scratch bound: every sample within the scissor takes the
  // pixel of `texture` at the same place; `height` is the texture's.
  void fill_from(unsigned texture, uint32_t height);
  // With a framebuffer of `height` rows bound: every pixel within the
  // scissor takes the mean of the samples of the scratch pixel at the same
  // place, or with `over`, has that mean (premultiplied) blended over it.
  void resolve_into(uint32_t height, bool over = false);

 private:
  struct Gl;  // the entry points and programs
  GlStrokeScratch() = default;
  // Draws a quad over the viewport through `program`, which reads the
  // texture `texture` bound to `target` on unit 0, its rows turned over
  // when `flip_rows` (the texture's height) is not 0.
  void draw_quad(unsigned program, unsigned target, unsigned texture, uint32_t height,
                 uint32_t flip_rows, bool over = false);
  // Keeps the bound framebuffer's rows top to bottom, or not.
  void keep_window_rows(bool on) const;

  std::shared_ptr<Gl> gl_;
  int samples_ = 0;
  bool window_rows_ = false;
  unsigned framebuffer_ = 0, texture_ = 0, vertex_array_ = 0;
  uint32_t width_ = 0, height_ = 0;
};

}  // namespace morv
