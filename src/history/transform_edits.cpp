/*
 * Changes where chosen elements of one layer lie, and takes each change back. Move and align
 * revert by the opposite shift, a path edit by putting its stored state back. Scale, rotate and
 * shear capture the old geometry in make, which has to run before the document changes; their
 * revert applies the opposite transform first and then writes the captured values over the result.
 * Lookups here go by id, and a layer or element that is not found is passed over.
 */
#include "history/transform_edits.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/i18n.hpp"

namespace morv {
namespace {

using IdSet = std::unordered_set<uint64_t>;

IdSet to_set(const std::vector<uint64_t>& ids) { return IdSet(ids.begin(), ids.end()); }

// Linear search for the first match. The pointer leads into the vector itself, so it must not be
// kept across an insertion or removal.
template <class T>
T* find_by_id(std::vector<T>& list, uint64_t id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Moves the element with this id by +delta or −delta (sign ±1).
void shift_element(Layer& layer, uint64_t id, Vec2 delta, float sign) {
  if (Stroke* s = find_by_id(layer.strokes, id)) {
    map_stroke_geometry(*s, [&](Vec2 p) {
      // Only the direction of sign counts: delta is added or subtracted whole, so 2.0f would shift
      // no further than 1.0f.
      return sign > 0 ? Vec2{p.x + delta.x, p.y + delta.y} : Vec2{p.x - delta.x, p.y - delta.y};
    });
  } else if (TextItem* t = find_by_id(layer.texts, id)) {
    t->pos = sign > 0 ? t->pos + delta : t->pos - delta;
  } else if (ImageItem* i = find_by_id(layer.images, id)) {
    i->pos = sign > 0 ? i->pos + delta : i->pos - delta;
  }
}

void set_path(Document& doc, uint64_t layer_id, uint64_t stroke_id, const PathState& state) {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  Stroke* stroke = find_by_id(layer->strokes, stroke_id);
  if (!stroke) return;
  // Anchors and points are both stored in the state and set together; neither is derived from the
  // other here.
  stroke->anchors = PenPath{state.anchors, state.closed};
  stroke->points = state.points;
}

// Walks the layer's list and the saved list together: both hold the listed
// elements in list order, since the log reverts onto the state it recorded.
template <class T, class Saved, class Put>
void restore_in_order(std::vector<T>& list, const std::vector<Saved>& saved, Put put) {
  // k moves on only at a match, so one pass is enough. With list ids 5, 7, 9 and saved ids 5, 9,
  // element 7 is passed over and 9 takes saved[1]. A different order would hold k at an unmatched
  // id and leave the later elements as they are.
  size_t k = 0;
  for (auto& item : list) {
    if (k < saved.size() && item.id == saved[k].id) put(item, saved[k++]);
  }
}

}  // namespace

ElementGeometry ElementGeometry::capture(const Document& doc, uint64_t layer_id,
                                         const ElementIds& ids) {
  ElementGeometry out;
  const Layer* layer = doc.find_layer(layer_id);
  if (!layer) return out;
  // The loops below walk the layer's lists, not ids, so the result is in list order however ids
  // were ordered, as restore_in_order needs. The sets also reduce a repeated id to one entry.
  const IdSet strokes = to_set(ids.strokes), texts = to_set(ids.texts), images = to_set(ids.images);
  for (const auto& s : layer->strokes) {
    if (!strokes.contains(s.id)) continue;
    StrokeShape shape{s.id, s.points, s.base_width, s.anchors, {}, {}};
    // The shape does not record whether there was a gradient. restore asks the stroke itself,
    // which must by then have one exactly if it had one here.
    if (s.gradient) {
      shape.gradient_from = s.gradient->from;
      shape.gradient_to = s.gradient->to;
    }
    out.strokes.push_back(std::move(shape));
  }
  for (const auto& t : layer->texts) {
    if (texts.contains(t.id)) out.texts.push_back({t.id, t.pos, t.size, t.rot});
  }
  for (const auto& i : layer->images) {
    if (images.contains(i.id)) out.images.push_back({i.id, i.pos, i.size, i.rot});
  }
  return out;
}

void ElementGeometry::restore(Document& doc, uint64_t layer_id) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  restore_in_order(layer->strokes, strokes, [](Stroke& s, const StrokeShape& shape) {
    s.points = shape.points;
    s.base_width = shape.base_width;
    s.anchors = shape.anchors;
    if (s.gradient) {
      s.gradient->from = shape.gradient_from;
      s.gradient->to = shape.gradient_to;
    }
  });
  restore_in_order(layer->texts, texts, [](TextItem& t, const TextPlace& place) {
    t.pos = place.pos;
    t.size = place.size;
    t.rot = place.rot;
  });
  restore_in_order(layer->images, images, [](ImageItem& i, const ImagePlace& place) {
    i.pos = place.pos;
    i.size = place.size;
    i.rot = place.rot;
  });
}

// --- MoveElements ---
void MoveElements::apply(Document& doc) const { move_elements(doc.layers, layer_id, ids, delta); }
void MoveElements::revert(Document& doc) const {
  move_elements(doc.layers, layer_id, ids, Vec2{-delta.x, -delta.y});
}
std::string_view MoveElements::label() const { return tr("Déplacer", "Move"); }

// --- AlignElements ---
void AlignElements::apply(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  for (const auto& d : deltas) shift_element(*layer, d.id, d.delta, 1.0f);
}
// Forward order is enough here as well: shifts add up, so an id listed twice comes back, up to
// float rounding, without reversing the list.
void AlignElements::revert(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  for (const auto& d : deltas) shift_element(*layer, d.id, d.delta, -1.0f);
}
std::string_view AlignElements::label() const { return tr("Aligner", "Align"); }

// --- ScaleElements ---
ScaleElements ScaleElements::make(const Document& doc, uint64_t layer_id, ElementIds ids,
                                  Vec2 origin, float sx, float sy) {
  // capture reads ids, so it has to run before ids is moved into the result. The document must
  // still be in its unscaled state.
  ElementGeometry before = ElementGeometry::capture(doc, layer_id, ids);
  return {sx, sy, layer_id, origin, std::move(ids), std::move(before)};
}
void ScaleElements::apply(Document& doc) const {
  scale_elements(doc.layers, layer_id, ids, origin, sx, sy);
}
// Both factors are divided into 1, so neither may be 0; a factor of 2 is reverted with 0.5.
void ScaleElements::revert(Document& doc) const {
  // The inverse stands for elements recorded without geometry; the saved
  // geometry then replaces it exactly.
  scale_elements(doc.layers, layer_id, ids, origin, 1.0f / sx, 1.0f / sy);
  before.restore(doc, layer_id);
}
std::string_view ScaleElements::label() const { return tr("Mise à l'échelle", "Scale"); }

// --- EditPath ---
void EditPath::apply(Document& doc) const { set_path(doc, layer_id, stroke_id, after); }
void EditPath::revert(Document& doc) const { set_path(doc, layer_id, stroke_id, before); }
std::string_view EditPath::label() const { return tr("Éditer le chemin", "Edit path"); }

// --- RotateElements ---
RotateElements RotateElements::make(const Document& doc, uint64_t layer_id, ElementIds ids,
                                    Vec2 centre, float angle) {
  ElementGeometry before = ElementGeometry::capture(doc, layer_id, ids);
  return {angle, layer_id, centre, std::move(ids), std::move(before)};
}
void RotateElements::apply(Document& doc) const {
  rotate_elements(doc.layers, layer_id, ids, centre, angle);
}
void RotateElements::revert(Document& doc) const {
  // Turning back by -angle is exact only up to float rounding. The captured geometry written next
  // keeps repeated undo and redo from drifting.
  rotate_elements(doc.layers, layer_id, ids, centre, -angle);
  before.restore(doc, layer_id);
}
std::string_view RotateElements::label() const { return tr("Rotation", "Rotate"); }

// --- ShearElements ---
ShearElements ShearElements::make(const Document& doc, uint64_t layer_id, ElementIds ids,
                                  Vec2 origin, float kx, float ky) {
  ElementGeometry before = ElementGeometry::capture(doc, layer_id, ids);
  return {kx, ky, layer_id, origin, std::move(ids), std::move(before)};
}
void ShearElements::apply(Document& doc) const {
  shear_elements(doc.layers, layer_id, ids, origin, kx, ky);
}
void ShearElements::revert(Document& doc) const {
  // Taking x + kx·y and y + ky·x with both factors 0.5, then the same with both negated, turns (1,
  // 0) into (0.75, 0). The restore after this call is what brings the captured elements back.
  shear_elements(doc.layers, layer_id, ids, origin, -kx, -ky);
  before.restore(doc, layer_id);
}
std::string_view ShearElements::label() const { return tr("Cisaillement", "Shear"); }

}  // namespace morv
