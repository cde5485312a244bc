/*
 * Searches layers and strokes in reverse list order and stops at the first hit. An eraser stroke
 * is passed over, so a stroke lying under it can still be picked.
 */
#include "tools/bucket.hpp"

#include "tools/hit.hpp"

namespace morv {

std::optional<Rgb> pick_stroke_color_at(std::span<const Layer> layers, Vec2 point) {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    if (!layer->visible) continue;
    for (auto stroke = layer->strokes.rbegin(); stroke != layer->strokes.rend(); ++stroke) {
      if (stroke->tool == StrokeTool::Eraser) continue;
      if (stroke_hits_point(stroke->points, point, 0.0f)) {
        return Rgb{stroke->color[0], stroke->color[1], stroke->color[2]};
      }
    }
  }
  return std::nullopt;
}

}  // namespace morv
