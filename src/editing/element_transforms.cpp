/*
 * Moves, scales, turns and shears the contents of layers in place. The selection edits hand a
 * point mapping to a shared walk, which finds one layer by id and visits its listed strokes, texts
 * and images; strokes take the mapping through map_stroke_geometry, while texts and images map
 * their position and adjust size or rotation separately. The whole-layer edits ignore ids and also
 * reach data that selections leave alone, such as the raster, mask or styles.
 */
#include "editing/element_transforms.hpp"

#include <algorithm>
#include <cmath>

#include "base/num.hpp"

namespace morv {
namespace {

bool listed(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Points into the vector, so the result lasts only until the vector is resized. With duplicate ids
// the first layer wins.
Layer* find_layer(std::vector<Layer>& layers, uint64_t layer_id) {
  for (auto& layer : layers) {
    if (layer.id == layer_id) return &layer;
  }
  return nullptr;
}

// Calls the three visitors on the listed elements of the layer.
template <class OnStroke, class OnText, class OnImage>
void for_listed(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                OnStroke on_stroke, OnText on_text, OnImage on_image) {
  Layer* layer = find_layer(layers, layer_id);
  if (!layer) return;
  // Looping over the elements rather than the ids applies an edit once even if an id is listed
  // twice. Ids that match nothing are ignored.
  for (auto& s : layer->strokes) {
    if (listed(ids.strokes, s.id)) on_stroke(s);
  }
  for (auto& t : layer->texts) {
    if (listed(ids.texts, t.id)) on_text(t);
  }
  for (auto& i : layer->images) {
    if (listed(ids.images, i.id)) on_image(i);
  }
}

}  // namespace

float scale_width_factor(float sx, float sy) {
  // The geometric mean keeps one width for an uneven scale: 4 by 1 gives 2, and so does -4 by 1.
  // The floor keeps a zero factor from wiping out widths for good.
  return std::max(std::sqrt(std::fabs(sx * sy)), 0.01f);
}

void move_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                   Vec2 delta) {
  auto shift = [delta](Vec2 p) { return p + delta; };
  for_listed(
      layers, layer_id, ids, [&](Stroke& s) { map_stroke_geometry(s, shift); },
      [&](TextItem& t) { t.pos = shift(t.pos); }, [&](ImageItem& i) { i.pos = shift(i.pos); });
}

void scale_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                    Vec2 origin, float sx, float sy) {
  const float w = scale_width_factor(sx, sy);
  auto scale = [origin, sx, sy](Vec2 p) {
    return Vec2{origin.x + (p.x - origin.x) * sx, origin.y + (p.y - origin.y) * sy};
  };
  for_listed(
      layers, layer_id, ids,
      [&](Stroke& s) {
        map_stroke_geometry(s, scale);
        for (auto& p : s.points) p.width *= w;
        s.base_width *= w;
      },
      [&](TextItem& t) {
        t.pos = scale(t.pos);
        const float size = t.size * w;
        // A result that is not a number falls back to the minimum like a tiny one.
        t.size = (std::isnan(size) || size < 4.0f) ? 4.0f : size;
      },
      [&](ImageItem& i) {
        i.pos = scale(i.pos);
        // The corner moves with a negative factor, but the image is never mirrored.
        i.size.x = nan_max(std::fabs(i.size.x * sx), 4.0f);
        i.size.y = nan_max(std::fabs(i.size.y * sy), 4.0f);
      });
}

void rotate_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                     Vec2 centre, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  auto rotate = [centre, c, s](Vec2 q) {
    const float dx = q.x - centre.x, dy = q.y - centre.y;
    return Vec2{centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
  };
  for_listed(
      layers, layer_id, ids, [&](Stroke& st) { map_stroke_geometry(st, rotate); },
      [&](TextItem& t) {
        t.pos = rotate(t.pos);
        t.rot += angle;
      },
      [&](ImageItem& i) {
        const Vec2 half = i.size * 0.5f;
        // Turns the image's middle, then steps back to the unrotated corner. With centre (0, 0),
        // corner (10, 0) and size (4, 2), a quarter turn takes the middle (12, 1) to (-1, 12) and
        // the corner to (-3, 11).
        i.pos = rotate(i.pos + half) - half;
        i.rot += angle;
      });
}

void shear_elements(std::vector<Layer>& layers, uint64_t layer_id, const ElementIds& ids,
                    Vec2 origin, float kx, float ky) {
  auto shear = [origin, kx, ky](Vec2 p) {
    // Both axes read the unsheared point: with origin (0, 0) and both factors 0.5, (2, 4) becomes
    // (4, 5).
    return Vec2{p.x + kx * (p.y - origin.y), p.y + ky * (p.x - origin.x)};
  };
  for_listed(
      layers, layer_id, ids, [&](Stroke& s) { map_stroke_geometry(s, shear); },
      [&](TextItem& t) { t.pos = shear(t.pos); }, [&](ImageItem& i) { i.pos = shear(i.pos); });
}

void translate_layer(Layer& layer, float dx, float dy) {
  // Pixels shift by whole steps while elements keep the fraction: 2.4 moves the raster by 2 and
  // strokes by 2.4.
  const int32_t rx = round_to<int32_t>(dx);
  const int32_t ry = round_to<int32_t>(dy);
  const Vec2 delta{dx, dy};
  auto shift = [delta](Vec2 p) { return p + delta; };
  for (auto& s : layer.strokes) map_stroke_geometry(s, shift);
  for (auto& t : layer.texts) t.pos = shift(t.pos);
  for (auto& i : layer.images) i.pos = shift(i.pos);
  if (!layer.raster.empty()) layer.raster = layer.raster.translated(rx, ry);
  // The mask is re-cut exactly like the pixels so that it stays over them.
  if (layer.mask && !layer.mask->empty()) layer.mask = layer.mask->translated(rx, ry);
}

// Scales about (0, 0) and leaves raster and mask untouched. Unlike scale_width_factor, the mean
// here has no floor.
void scale_layer_elements(Layer& layer, float sx, float sy) {
  const float s = std::sqrt(std::fabs(sx * sy));
  const auto map = [&](Vec2 p) { return Vec2{p.x * sx, p.y * sy}; };
  for (Stroke& stroke : layer.strokes) {
    map_stroke_geometry(stroke, map);
    for (StrokePoint& p : stroke.points) p.width *= s;
    stroke.base_width *= s;
  }
  for (TextItem& t : layer.texts) {
    t.pos = map(t.pos);
    t.size = nan_max(t.size * s, 1.0f);
    t.outline_w *= s;
    t.letter_spacing *= s;
    // An offset can go through the point mapping because that has no translation; the same holds
    // for image sizes.
    if (t.shadow) t.shadow->offset = map(t.shadow->offset);
    if (t.arc) t.arc->radius *= s;
  }
  for (ImageItem& image : layer.images) {
    image.pos = map(image.pos);
    image.size = map(image.size);
  }
  for (LayerStyle& style : layer.styles) {
    // Lengths without a direction take the mean factor, offsets scale per axis.
    if (auto* shadow = std::get_if<LayerStyle::DropShadow>(&style.value)) {
      shadow->offset = map(shadow->offset);
      shadow->blur *= s;
    } else if (auto* outline = std::get_if<LayerStyle::Stroke>(&style.value)) {
      outline->width *= s;
    } else if (auto* glow = std::get_if<LayerStyle::Glow>(&style.value)) {
      glow->blur *= s;
    }
  }
  map_fill_gradient(layer, map);
}

void translate_layers(std::vector<Layer>& layers, float dx, float dy) {
  for (auto& layer : layers) translate_layer(layer, dx, dy);
}

}  // namespace morv
