// Committed strokes of a layer drawn once into a texture at the view's
// resolution, for a device whose vertex stage is slow (software OpenGL): a
// frame that changes nothing draws one textured quad per layer instead of
// every stroke's triangles. The texture covers the canvas and is drawn again
// only where something changed: the strokes' rectangle when strokes change,
// the strips a pan uncovers, all of it when the zoom, the rotation or the
// canvas changes. A stroke added on top is drawn over what is there.
//
// Drawing all of it costs every stroke's vertices and pixels; past one
// frame's share it goes in batches of strokes, in their order, a share a
// frame (a stroke longer than a share cut between its triangles), each
// blended over the last as one draw would blend them, so that the texture
// ends as one draw leaves it. So does a pan or a change whose drawing would
// pass the share: no frame draws more than its share and one piece. Meanwhile the last whole picture
// is shown, moved through the new view (scaled, turned), with the strokes
// added since drawn over it; without one, the texture is shown as the
// batches land. Another view or another change of the strokes starts the
// batches again, the same picture still shown.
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
#include <utility>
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
  // A redraw of all of the tile's texture in batches over frames, `batch`
  // naming it until it ends: clears the texture; false when the device
  // cannot keep what the batches need between frames (the caller draws at
  // once then).
  virtual bool begin_batches(uint64_t batch, const StrokeTextureTile& tile) = 0;
  // Blends `strokes` after those of the batches before; then the texture's
  // pixels within `show` (screen pixels) hold every batch drawn so far,
  // those elsewhere what they held. Returns once drawn, so that the caller
  // may time it.
  virtual void draw_batch(uint64_t batch, const StrokeTextureTile& tile,
                          std::span<const RunStroke> strokes, const ViewTransform& view,
                          PixelRect show) = 0;
  // Frees what the batches kept, whether they all came or not.
  virtual void end_batches(uint64_t batch) = 0;
  // Makes ahead what the first redraw in batches of a texture of width ×
  // height would make, so that its first frames do not wait for it.
  virtual void prepare(uint32_t /*width*/, uint32_t /*height*/) {}
};

// The device of the tests: keeps no pixels, counts live textures and
// records each draw.
class MemoryStrokeTextures final : public StrokeTextureDevice {
 public:
  struct Draw {
    PixelRect area;  // of a batch, what it shows
    bool clear = false;
    std::vector<uint64_t> stroke_ids;
    TextureHandle texture = kNoTexture;
    ViewTransform view;
    bool batch = false;
    // Of each stroke drawn, its first triangle and their count, cut to its
    // mesh.
    std::vector<std::pair<size_t, size_t>> triangles;
  };
  TextureHandle create(uint32_t width, uint32_t height) override;
  void destroy(TextureHandle texture) override;
  void draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
            std::span<const RunStroke> strokes, const ViewTransform& view) override;
  bool begin_batches(uint64_t batch, const StrokeTextureTile& tile) override;
  void draw_batch(uint64_t batch, const StrokeTextureTile& tile,
                  std::span<const RunStroke> strokes, const ViewTransform& view,
                  PixelRect show) override;
  void end_batches(uint64_t batch) override;
  size_t live() const { return live_; }
  size_t batches_kept() const { return batches_; }
  std::vector<Draw> draws;
  bool refuse = false;          // when set, create fails
  bool refuse_batches = false;  // when set, begin_batches fails

 private:
  static void record(Draw& d, std::span<const RunStroke> strokes);

  size_t live_ = 0;
  size_t batches_ = 0;
  TextureHandle next_ = 1000;
};

// What one frame draws into the textures at most, in vertices of the strokes
// drawn, a pixel they cover counting for 1 / pixels_per_vertex of one (as
// does a pixel cleared or shown): more goes in batches over the next frames.
// With batch_ms set, the share follows what the last batch took for its
// vertices, so that a batch takes about that long however busy the
// machine (its processors shared, a software driver slows down several
// times over).
struct StrokeTextureShare {
  size_t vertices = 60000;
  size_t pixels_per_vertex = 64;
  double batch_ms = 0.0;
};

class StrokeTextureCache {
 public:
  explicit StrokeTextureCache(std::shared_ptr<StrokeTextureDevice> device,
                              StrokeTextureShare share = {})
      : device_(std::move(device)), share_(share), frame_share_(share.vertices) {}
  ~StrokeTextureCache() { clear(); }
  StrokeTextureCache(const StrokeTextureCache&) = delete;
  StrokeTextureCache& operator=(const StrokeTextureCache&) = delete;

  // Starts a frame whose canvas covers `canvas` (screen pixels) seen through
  // `view`. While `scaling` (a zoom gesture in progress), a texture made at
  // another zoom is drawn scaled rather than drawn again; the first frame
  // without it draws it anew. `window_drawn`: the window is drawn anew this
  // frame whatever the textures show (input just came), which leaves the
  // batches less of the frame.
  void begin_frame(PixelRect canvas, const ViewTransform& view, bool scaling = false,
                   bool window_drawn = false);
  // Brings the texture of layer `layer_id` up to date with `run` (its
  // strokes in drawing order) and adds it to `painter` as one quad; false
  // when the device has no texture for it or the run holds a bright
  // translucent stroke (the caller draws the run another way).
  bool add_run(uint64_t layer_id, std::span<const RunStroke> run, Painter& painter);
  // Frees the textures of layers no run of this frame asked for.
  void end_frame();
  // Frees every texture.
  void clear();
  // Readies the device for redrawing in batches a texture of `canvas`'s
  // size, before any is asked for.
  void prepare(PixelRect canvas);

  size_t texture_count() const { return entries_.size(); }
  // Whether a texture is still being drawn in batches: the caller asks for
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
    size_t vertices;
    float area;  // of its triangles, in document units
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
    uint64_t id = 0;  // the layer's, naming its batches
    PixelRect valid;  // the screen pixels it holds
    std::vector<KeyStroke> key;
    bool used = false;
    // Drawn in batches: the strokes of `key` from `next` on are still to
    // come (of stroke `next`, its triangles from `next_triangle` on), and
    // the texture is shown only once they all came, `shown` until then
    // (when there is one).
    bool batching = false;
    size_t next = 0;
    size_t next_triangle = 0;
    // Shown with the next batch besides what it draws: the batches drawn
    // before it into another texture, or not shown yet.
    PixelRect show;
    // Of the batches shown as they land, the cost of the strokes drawn since
    // the last show.
    size_t unshown = 0;
    // The last whole picture (or a picture in batches), of another view.
    Picture shown;
  };
  static KeyStroke key_of(const RunStroke& s);
  // Brings the pixels of `e` in line with `run`; the key becomes the run's.
  void update(Entry& e, std::span<const RunStroke> run);
  // All of the texture drawn anew for this frame's view: at once when it
  // fits the frame's share, else in batches from now on.
  void redraw(Entry& e, std::span<const RunStroke> run);
  // Draws the next strokes of a texture in batches while the frame's share
  // lasts (one stroke at least when nothing else was drawn).
  void draw_batch(Entry& e, std::span<const RunStroke> run);
  // Strokes appended while batches are drawn, shown at once over the
  // picture shown meanwhile.
  void show_appended(Entry& e, std::span<const RunStroke> run, size_t first);
  void end_batches(Entry& e);
  // The share of the next frames, from a batch of `spent` that took `ms`.
  void follow(size_t spent, double ms);
  // The share of the frame that drawing stroke `s` takes.
  size_t cost(const KeyStroke& s) const;
  size_t cost(PixelRect area) const;
  // What drawing into `area` costs: its pixels and the strokes of the key
  // from `first` on that reach it.
  size_t cost_in(const Entry& e, PixelRect area, size_t first = 0) const;
  // Draws `strokes` into `area` of picture `p` through `view`, one draw per
  // tile it crosses.
  void draw_area(const Picture& p, PixelRect area, bool clear, std::span<const RunStroke> strokes,
                 const ViewTransform& view);
  // Those of the run from `first` on whose bounds reach `area`.
  std::span<const RunStroke> strokes_in(const Entry& e, std::span<const RunStroke> run,
                                        PixelRect area, size_t first = 0);
  PixelRect screen_box(const Bounds& b) const { return screen_box(b, view_, canvas_); }
  static PixelRect screen_box(const Bounds& b, const ViewTransform& view, PixelRect canvas);
  // The picture's quad, its pixels moved from its view to this frame's.
  void paint(const Picture& p, Painter& painter) const;
  void destroy_shown(Entry& e);

  std::shared_ptr<StrokeTextureDevice> device_;
  std::unordered_map<uint64_t, Entry> entries_;
  PixelRect canvas_;
  ViewTransform view_;
  bool scaling_ = false;
  bool window_drawn_ = false;
  StrokeTextureShare share_;
  size_t frame_share_;     // share_.vertices, or what the last batch's time gives
  size_t frame_used_ = 0;  // of frame_share_, by this frame's draws
  std::vector<RunStroke> scratch_;
  std::vector<RunStroke> batch_;  // the strokes, or parts, of a batch
};

}  // namespace morv
