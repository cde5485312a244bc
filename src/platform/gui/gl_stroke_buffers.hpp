// Stroke chunks on the OpenGL context of the window, drawn through the
// toolkit's draw list: each batch of chunks is a draw callback that maps the
// chunks' document points through the view in its own vertex shader (the
// view as uniforms, the toolkit's projection), then hands the toolkit back
// the program, vertex array and array buffer it had. Blending is left as the
// draw list set it (the premultiplied bracket around canvas draws).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/gui/gl_smoothed_draws.hpp"
#include "render/stroke_chunks.hpp"
#include "render/view_transform.hpp"

struct ImDrawList;
struct ImDrawCmd;

namespace morv {

// What the canvas painter needs of a device that draws stroke chunks.
class StrokeBufferDrawer {
 public:
  virtual ~StrokeBufferDrawer() = default;
  // Adds a draw of `buffers`, in order, through `view` at this point of the list.
  virtual void add_draw(ImDrawList* list, std::span<const StrokeBufferHandle> buffers,
                        const ViewTransform& view) = 0;
  // A run of draws whose edges are smoothed (GlSmoothedDraws); null where
  // they are drawn as they are.
  virtual GlSmoothedDraws::Bounds* begin_smoothed(ImDrawList* /*list*/) { return nullptr; }
  virtual void end_smoothed(ImDrawList* /*list*/, GlSmoothedDraws::Bounds* /*bounds*/) {}
  // The screen rectangle, in the toolkit's coordinates, that holds every
  // triangle of `buffers` drawn through `view` (empty when none has one);
  // nullopt where the device cannot tell.
  virtual std::optional<GlSmoothedDraws::Rect> screen_bounds(
      std::span<const StrokeBufferHandle> /*buffers*/, const ViewTransform& /*view*/) const {
    return std::nullopt;
  }
  // Whether every colour of `buffers` lies within its alpha (they blend the
  // same in any order); false where the device cannot tell.
  virtual bool blend_in_any_order(std::span<const StrokeBufferHandle> /*buffers*/) const {
    return false;
  }
};

class GlStrokeBuffers final : public StrokeBufferDevice, public StrokeBufferDrawer {
 public:
  // Builds the shader on the current context; without a context, or if the
  // shader does not build, every create is refused and the canvas maps
  // stroke meshes on the CPU as before.
  GlStrokeBuffers();
  ~GlStrokeBuffers() override;
  GlStrokeBuffers(const GlStrokeBuffers&) = delete;
  GlStrokeBuffers& operator=(const GlStrokeBuffers&) = delete;

  bool ready() const { return gl_ != nullptr; }

  StrokeBufferHandle create(std::span<const ChunkVertex> vertices,
                            std::span<const uint32_t> indices) override;
  void destroy(StrokeBufferHandle handle) override;
  void add_draw(ImDrawList* list, std::span<const StrokeBufferHandle> buffers,
                const ViewTransform& view) override;
  GlSmoothedDraws::Bounds* begin_smoothed(ImDrawList* list) override {
    return gl_ ? smoothed_.begin(list) : nullptr;
  }
  void end_smoothed(ImDrawList* list, GlSmoothedDraws::Bounds* bounds) override {
    smoothed_.end(list, bounds);
  }
  std::optional<GlSmoothedDraws::Rect> screen_bounds(std::span<const StrokeBufferHandle> buffers,
                                                     const ViewTransform& view) const override;
  bool blend_in_any_order(std::span<const StrokeBufferHandle> buffers) const override;
  // Draws `buffers` at once into the bound framebuffer, through `view` and
  // the toolkit's projection of a display of `display_width` ×
  // `display_height` points, with the viewport, scissor and blending as the
  // caller set them; the program and vertex array bound before are bound again.
  void draw_now(std::span<const StrokeBufferHandle> buffers, const ViewTransform& view,
                float display_width, float display_height) const;

  struct Gl;  // the entry points and program, loaded once

 private:
  struct Buffer {
    unsigned vertex_array = 0;
    unsigned vertices = 0;
    unsigned indices = 0;
    int index_count = 0;
    // The vertices' box in document points; unknown when one is not finite.
    Vec2 low, high;
    bool bounded = false;
    bool within_alpha = true;  // every colour's channels at most its alpha
  };
  // One callback's data, alive until the frame's draw list has been drawn.
  struct Batch {
    GlStrokeBuffers* owner = nullptr;
    std::vector<StrokeBufferHandle> buffers;
    ViewTransform view;
  };
  // The toolkit's callback: the command's data is a Batch.
  static void run_batch(const ImDrawList* list, const ImDrawCmd* command);
  // Binds the program with the view and the toolkit's projection of the
  // display rectangle given.
  void set_uniforms(const ViewTransform& view, float left, float top, float width,
                    float height) const;
  void draw_buffers(std::span<const StrokeBufferHandle> buffers) const;

  std::unique_ptr<Gl> gl_;
  std::unordered_map<StrokeBufferHandle, Buffer> live_;
  StrokeBufferHandle next_ = 1;
  std::vector<std::unique_ptr<Batch>> batches_;
  int batch_frame_ = -1;
  GlSmoothedDraws smoothed_;
};

}  // namespace morv
