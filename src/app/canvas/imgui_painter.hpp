// The canvas Painter on a toolkit draw list. Meshes are premultiplied: the
// painter opens the premultiplied blend bracket before its first mesh and
// keeps it open until close_bracket, so a run of meshes shares one bracket;
// whoever draws the toolkit's own (straight) shapes or text on the same list
// closes it first. The toolkit's indices are 16-bit: every mesh goes in
// pieces of fewer than 65,536 vertices, cut between triangles, with shared
// vertices (a fan's centre) copied into each piece. A mesh that would take
// the list's counts or its growth past what has_room allows is left out.
// With a drawer, untextured meshes and stroke chunks (the strokes) are drawn
// in smoothed runs, a run ending at the next textured mesh or the bracket's
// end: the window itself has one sample a pixel.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gui/gl_smoothed_draws.hpp"
#include "render/painter.hpp"

struct ImDrawList;

namespace morv {

class StrokeBufferDrawer;

class ImGuiPainter final : public Painter {
 public:
  // Vertices one reservation may hold.
  static constexpr uint32_t kMaxChunkVertices = 65535;

  // With a drawer, stroke chunks kept on its device are drawn by it.
  explicit ImGuiPainter(ImDrawList* list, StrokeBufferDrawer* drawer = nullptr)
      : list_(list), drawer_(drawer) {}
  ~ImGuiPainter() override { close_bracket(); }
  ImGuiPainter(const ImGuiPainter&) = delete;
  ImGuiPainter& operator=(const ImGuiPainter&) = delete;

  void add_mesh(std::span<const PaintVertex> vertices, std::span<const uint32_t> indices,
                TextureHandle texture) override;
  bool has_room(uint64_t vertices, uint64_t indices) const override;
  // Opens the bracket now (add_mesh does so itself), for the toolkit's own
  // shapes drawn in premultiplied colours.
  void open_bracket();
  bool draws_stroke_buffers() const override { return drawer_ != nullptr; }
  void add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                          const ViewTransform& view) override;
  void close_bracket();
  ImDrawList* draw_list() const { return list_; }

 private:
  // Grows the smoothed run, begun if none is, by the screen rectangle
  // given, cut to the list's clip, for draws that blend in any order or not
  // (GlSmoothedDraws::Bounds::any_order).
  void smooth(float x0, float y0, float x1, float y1, bool any_order);
  void end_smoothing();

  ImDrawList* list_;
  StrokeBufferDrawer* drawer_;
  bool bracket_open_ = false;
  GlSmoothedDraws::Bounds* smoothed_ = nullptr;
};

// The same painter limited to a screen rectangle (intersected with the draw
// list's clip), sharing its bracket.
class ImGuiClippedPainter final : public Painter {
 public:
  ImGuiClippedPainter(ImGuiPainter& base, Vec2 clip_min, Vec2 clip_max)
      : base_(base), min_(clip_min), max_(clip_max) {}
  void add_mesh(std::span<const PaintVertex> vertices, std::span<const uint32_t> indices,
                TextureHandle texture) override;
  bool has_room(uint64_t vertices, uint64_t indices) const override;
  bool draws_stroke_buffers() const override { return base_.draws_stroke_buffers(); }
  void add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                          const ViewTransform& view) override;

 private:
  ImGuiPainter& base_;
  Vec2 min_;
  Vec2 max_;
};

}  // namespace morv
