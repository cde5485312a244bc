// Stroke textures on the OpenGL context of the window: each texture is
// drawn into through one framebuffer, with the stroke program of
// GlStrokeBuffers and the toolkit's projection, so that a stroke lands on
// the texture's pixels exactly where it would land on the screen's.
// Drawing happens at once, while the frame's draw list is built; the state
// it touches is given back. The strokes are drawn on a 4× multisampled
// scratch and averaged into the texture, so that their edges are smoothed
// as the strokes drawn straight onto the window are (gl_smoothed_draws.hpp).
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/gl_stroke_scratch.hpp"
#include "render/stroke_textures.hpp"

namespace morv {

// A frame's share of the stroke textures' drawing on a software driver: a
// batch of some 12 ms, beside what the rest of a frame takes there (half
// of it in a frame that draws the window anew).
// 75,000 vertices take about that on a quiet machine; the share then
// follows what the batches take. Batches of 16 ms made the frames of an
// open of thousands of strokes twice an idle frame's length on a busy
// machine, for no quicker an open.
inline constexpr StrokeTextureShare kSoftwareShare{75000, 64, 12.0};

class GlStrokeTextures final : public StrokeTextureDevice {
 public:
  // Without framebuffer objects every create is refused.
  explicit GlStrokeTextures(std::shared_ptr<GlStrokeBuffers> buffers);
  ~GlStrokeTextures() override;
  GlStrokeTextures(const GlStrokeTextures&) = delete;
  GlStrokeTextures& operator=(const GlStrokeTextures&) = delete;

  bool ready() const { return framebuffer_ != 0; }

  TextureHandle create(uint32_t width, uint32_t height) override;
  void destroy(TextureHandle texture) override;
  void draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
            std::span<const RunStroke> strokes, const ViewTransform& view) override;
  // Each redraw in batches keeps a scratch of its
  // own between frames, so that every sample blends its strokes in order
  // as one draw would; the texture takes the scratch's mean where shown.
  // A batch, and their start, wait for the driver's threads to finish them
  // (the frame's swap would wait for them anyway), so that their time can
  // be measured.
  bool begin_batches(uint64_t batch, const StrokeTextureTile& tile) override;
  void draw_batch(uint64_t batch, const StrokeTextureTile& tile,
                  std::span<const RunStroke> strokes, const ViewTransform& view,
                  PixelRect show) override;
  void end_batches(uint64_t batch) override;
  // The scratch of the next redraw in batches, the scratch of the draws on
  // top grown to the canvas, and strokes drawn through each and averaged
  // into a texture, so that the driver has built its programs and grown its
  // memory for them (on a software driver the first such draw waits some
  // 50 ms for them, each scratch's making 30 ms).
  void prepare(uint32_t width, uint32_t height) override;

 private:
  struct Fns;
  class Saved;
  // Binds the framebuffer on `texture`; false when it cannot be drawn on.
  bool attach(TextureHandle texture);
  // Moves the display's viewport so that the tile's screen pixels fall on
  // the texture's (or a scratch's): the mapping to window coordinates is
  // the screen's own plus whole pixels, and no edge rounds otherwise.
  void aim(const StrokeTextureTile& tile) const;
  // Draws `strokes` (their triangles given) in pieces of a bounded number
  // of vertices.
  void draw_strokes(std::span<const RunStroke> strokes, const ViewTransform& view, float display_w,
                    float display_h);
  // Adds the triangles `indices` (of s's mesh) to the piece being made.
  void append_triangles(const RunStroke& s, std::span<const uint32_t> indices);
  // Draws into the texture bound to the framebuffer through the scratch;
  // false, with nothing drawn, when the scratch cannot hold the tile.
  bool draw_through_scratch(const StrokeTextureTile& tile, PixelRect area, bool clear,
                            std::span<const RunStroke> strokes, const ViewTransform& view);

  std::shared_ptr<GlStrokeBuffers> buffers_;
  std::unique_ptr<Fns> fns_;
  unsigned framebuffer_ = 0;
  // One for every texture, freed with the device; none where the driver
  // lacks multisampled textures, or once it could not grow.
  std::unique_ptr<GlStrokeScratch> scratch_;
  // Those of the redraws in batches; null for one drawn straight into its
  // texture.
  std::unordered_map<uint64_t, std::unique_ptr<GlStrokeScratch>> batches_;
  std::unique_ptr<GlStrokeScratch> spare_;  // of batches ended, for the next
  std::unordered_set<unsigned> live_;
  std::vector<ChunkVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace morv
