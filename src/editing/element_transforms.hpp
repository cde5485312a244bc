// Geometric changes of element positions in place: move, scale, rotate and
// shear chosen elements of one layer, and translate whole layers (pixels and
// masks included). They record nothing; the history's edits call them.
#pragma once

#include <cstdint>
#include <vector>

#include "model/document.hpp"

namespace morv {

// Applies a point map to everything of a stroke that lies in document space:
// its points, its pen anchors with both handles and its gradient end points,
// so that path editing and gradient painting keep describing the same place.
template <class PointMap>
void map_stroke_geometry(Stroke& stroke, PointMap&& map) {
  for (auto& p : stroke.points) p.pos = map(p.pos);
  if (stroke.anchors) {
    for (auto& a : stroke.anchors->anchors) {
      a.pos = map(a.pos);
      a.h_in = map(a.h_in);
      a.h_out = map(a.h_out);
    }
  }
  if (stroke.gradient) {
    stroke.gradient->from = map(stroke.gradient->from);
    stroke.gradient->to = map(stroke.gradient->to);
  }
}

template <class PointMap>
void map_gradient(Gradient& g, PointMap&& map) {
  g.from = map(g.from);
  g.to = map(g.to);
}

// Applies a point map to the end points of a layer's gradient fill.
template <class PointMap>
void map_fill_gradient(Layer& layer, PointMap&& map) {
  if (!layer.fill) return;
  if (auto* linear = std::get_if<LayerFill::Linear>(&layer.fill->value)) {
    map_gradient(linear->gradient, map);
  } else if (auto* radial = std::get_if<LayerFill::Radial>(&layer.fill->value)) {
    map_gradient(radial->gradient, map);
  }
}

// Scales by (sx, sy) about the origin everything of a layer that lies in
// document space except its raster and mask pixels: element places and
// sizes, the fill's gradient, style offsets; widths, text sizes and blurs
// by √|sx·sy|.
void scale_layer_elements(Layer& layer, float sx, float sy);

// The element ids an operation acts on, one list per kind; an id matches only
// an element of its own kind.
struct ElementIds {
  std::vector<uint64_t> strokes;
  std::vector<uint64_t> texts;
  std::vector<uint64_t> images;
};

// Each acts on the first layer with layer_id only; no such layer changes nothing.
void move_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                   Vec2 delta);
void scale_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                    Vec2 origin, float sx, float sy);
void rotate_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                     Vec2 centre, float angle);
void shear_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                    Vec2 origin, float kx, float ky);

// Moves every element of every layer by exactly (dx, dy), and raster and mask
// pixels by the rounded offset (halves away from zero, NaN → 0).
void translate_layers(std::vector<Layer>& layers, float dx, float dy);
// The same for one layer.
void translate_layer(Layer& layer, float dx, float dy);

// The width factor of a scale: max(√|sx·sy|, 0.01).
float scale_width_factor(float sx, float sy);

}  // namespace morv
