// Committed strokes of a layer drawn once into a texture at the view's
// resolution, for a device whose vertex stage is slow (software OpenGL): a
// frame that changes nothing draws one textured quad per layer instead of
// every stroke's triangles. The texture covers the canvas and is drawn again
// only where something changed: the strokes' rectangle when strokes change,
// the strips a pan uncovers, all of it when the zoom, the rotation or the
// canvas changes. A stroke added on top is drawn over what is there.
//
// Drawing all of it costs the vertex stage every stroke; past one frame's
// share of vertices it goes in parts, one area of the canvas at a time, a
// share a frame, into a second texture while the last whole picture is
// shown in its place, moved through the new view (scaled, turned). Another
// view before the last part starts the parts again for it, the same whole
// picture still shown.
//
// The texture is addressed as a torus: screen pixel (x, y) is texture pixel
// ((x − anchor_x) mod width, (y − anchor_y) mod height), so that a pan moves
// the anchor instead of the pixels.
//
// This is the bookkeeping only; the StrokeTextureDevice draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/painter.hpp"
#include "render/premul_image.hpp"
#include "render/stroke_chunks.hpp"
#include "render/view_transform.hpp"

namespace morv {

// Where a texture's pixel (0, 0), its top-left one, lies on the screen for
// one draw into it: screen pixel (x, y) is texture pixel (x − x0, y − y0).
struct StrokeTextureTile {
  TextureHandle texture = kNoTexture;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x0 = 0;
  int32_t y0 = 0;
};

class StrokeTextureDevice {
 public:
  virtual ~StrokeTextureDevice() = default;
  // A premultiplied RGBA texture of width × height that the painter draws
  // with repeat addressing; kNoTexture when the device cannot make one.
  virtual TextureHandle create(uint32_t width, uint32_t height) = 0;
  virtual void destroy(TextureHandle texture) = 0;
  // Within `area` (screen pixels, inside the tile's texture) alone: clears
  // to transparent when `clear`, then blends `strokes` in order through
  // `view`, premultiplied, as the canvas blends them on the screen. Rows are
  // kept bottom-up, as a framebuffer writes them: texture coordinate v = 0
  // is the bottom row.
  virtual void draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
                    std::span<const RunStroke> strokes, const ViewTransform& view) = 0;
};

// The device of the tests: keeps no pixels, counts live textures and
// records each draw.
class MemoryStrokeTextures final : public StrokeTextureDevice {
 public:
  struct Draw {
    PixelRect area;
    bool clear = false;
    std::vector<uint64_t> stroke_ids;
    TextureHandle texture = kNoTexture;
    ViewTransform view;
  };
  TextureHandle create(uint32_t width, uint32_t height) override;
  void destroy(TextureHandle texture) override;
  void draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
            std::span<const RunStroke> strokes, const ViewTransform& view) override;
  size_t live() const { return live_; }
  std::vector<Draw> draws;
  bool refuse = false;  // when set, create fails

 private:
  size_t live_ = 0;
  TextureHandle next_ = 1000;
};

class StrokeTextureCache {
 public:
  // What one frame draws into the textures at most, in vertices of the
  // strokes drawn (a pixel of the area drawn counts for
  // 1 / kPixelsPerVertex): more goes in parts over the next frames.
  static constexpr size_t kFrameVertices = 60000;
  static constexpr size_t kPixelsPerVertex = 64;

  explicit StrokeTextureCache(std::shared_ptr<StrokeTextureDevice> device,
                              size_t frame_vertices = kFrameVertices)
      : device_(std::move(device)), frame_vertices_(frame_vertices) {}
  ~StrokeTextureCache() { clear(); }
  StrokeTextureCache(const StrokeTextureCache&) = delete;
  StrokeTextureCache& operator=(const StrokeTextureCache&) = delete;

  // Starts a frame whose canvas covers `canvas` (screen pixels) seen through
  // `view`. While `scaling` (a zoom gesture in progress), a texture made at
  // another zoom is drawn scaled rather than drawn again; the first frame
  // without it draws it anew.
  void begin_frame(PixelRect canvas, const ViewTransform& view, bool scaling = false);
  // Brings the texture of layer `layer_id` up to date with `run` (its
  // strokes in drawing order) and adds it to `painter` as one quad; false
  // when the device has no texture for it or the run holds a bright
  // translucent stroke (the caller draws the run another way).
  bool add_run(uint64_t layer_id, std::span<const RunStroke> run, Painter& painter);
  // Frees the textures of layers no run of this frame asked for.
  void end_frame();
  // Frees every texture.
  void clear();

  size_t texture_count() const { return entries_.size(); }
  // Whether a texture is still being drawn in parts: the caller asks for
  // another frame.
  bool drawing() const;

  struct Bounds {
    float x0, y0, x1, y1;  // document coordinates; empty when x0 > x1
  };

 private:
  struct KeyStroke {
    uint64_t stroke_id;
    uint64_t generation;
    Rgba color;
    Bounds bounds;
    bool same(const RunStroke& s) const {
      return stroke_id == s.stroke_id && generation == s.mesh->generation && color == s.color;
    }
  };
  // A texture and where its pixels lie on the screen.
  struct Picture {
    TextureHandle texture = kNoTexture;
    uint32_t width = 0, height = 0;
    int32_t anchor_x = 0, anchor_y = 0;
    ViewTransform view;  // the view its pixels were drawn through
    PixelRect canvas;    // the canvas it was drawn for
  };
  struct Entry : Picture {
    PixelRect valid;  // the screen pixels it holds, but for those of `todo`
    std::vector<KeyStroke> key;
    bool used = false;
    // The areas still to draw, the next one last; the texture is shown only
    // once none is left, `shown` until then.
    std::vector<PixelRect> todo;
    // The last whole picture (or the part of one drawn), of another view.
    Picture shown;
  };
  // Brings the pixels of `e` in line with `run`; the key becomes the run's.
  void update(Entry& e, std::span<const RunStroke> run);
  // All of the texture drawn anew for this frame's view: at once when it
  // fits the frame's share, else in parts from now on.
  void redraw(Entry& e, std::span<const RunStroke> run);
  // Draws the areas of `e.todo` while the frame's share lasts (one at
  // least); the picture shown meanwhile goes once none is left.
  void draw_parts(Entry& e, std::span<const RunStroke> run);
  // The share of the frame that drawing `strokes` into `area` takes.
  static size_t cost(std::span<const RunStroke> strokes, PixelRect area);
  // Draws `strokes` into `area` of the texture, one draw per tile it crosses.
  void draw_area(const Entry& e, PixelRect area, bool clear, std::span<const RunStroke> strokes);
  // Those of the run from `first` on whose bounds reach `area`.
  std::span<const RunStroke> strokes_in(const Entry& e, std::span<const RunStroke> run,
                                        PixelRect area, size_t first = 0);
  PixelRect screen_box(const Bounds& b) const;
  // The picture's quad, its pixels moved from its view to this frame's.
  void paint(const Picture& p, Painter& painter) const;
  void destroy_shown(Entry& e);

  std::shared_ptr<StrokeTextureDevice> device_;
  std::unordered_map<uint64_t, Entry> entries_;
  PixelRect canvas_;
  ViewTransform view_;
  bool scaling_ = false;
  size_t frame_vertices_;
  size_t frame_used_ = 0;  // of frame_vertices_, by this frame's draws
  std::vector<RunStroke> scratch_;
  std::vector<PixelRect> boxes_;
};

}  // namespace morv
