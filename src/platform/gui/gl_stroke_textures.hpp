// Stroke textures on the OpenGL context of the window: each texture is
// drawn into through one framebuffer, with the stroke program of
// GlStrokeBuffers and the toolkit's projection, so that a stroke lands on
// the texture's pixels exactly where it would land on the screen's.
// Drawing happens at once, while the frame's draw list is built; the state
// it touches is given back. On a multisampled window the strokes are drawn
// on a scratch with the window's samples and averaged into the texture, so
// that their edges are smoothed as the window smooths them.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/gl_stroke_scratch.hpp"
#include "render/stroke_textures.hpp"

namespace morv {

// A frame's share of the stroke textures' vertices on a software driver,
// where a vertex drawn into a texture costs about 0.15–0.2 µs: some 35 ms.
inline constexpr size_t kSoftwareFrameVertices = 200000;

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


 private:
  struct Fns;
  // Draws `strokes` in pieces of a bounded number of vertices.
  void draw_strokes(std::span<const RunStroke> strokes, const ViewTransform& view, float display_w,
                    float display_h, bool upside_down);
  // Draws into the texture bound to the framebuffer through the scratch;
  // false, with nothing drawn, when the scratch cannot hold the tile.
  bool draw_through_scratch(const StrokeTextureTile& tile, PixelRect area, bool clear,
                            std::span<const RunStroke> strokes, const ViewTransform& view);

  std::shared_ptr<GlStrokeBuffers> buffers_;
  std::unique_ptr<Fns> fns_;
  unsigned framebuffer_ = 0;
  // One for every texture, freed with the device; none without
  // multisampling, or once it could not grow.
  std::unique_ptr<GlStrokeScratch> scratch_;
  std::unordered_set<unsigned> live_;
  std::vector<ChunkVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace morv
