/*
 * Changes the layer list itself or one layer's content and values, and keeps active_layer a usable
 * index while doing so. Inserting and deleting are mirror images built on the same two helpers,
 * the revert of one doing what the apply of the other does. Merging swaps the complete list, while
 * clearing and property changes find their layers by id and leave the list's order alone.
 */
#include "history/layer_edits.hpp"

#include <algorithm>

#include "base/i18n.hpp"

namespace morv {
namespace {

using Diff = std::vector<Layer>::difference_type;

// Inserts a copy at min(index, count) and makes it the active layer.
void insert_active(Document& doc, size_t index, const Layer& layer) {
  // Clamping keeps the insertion inside the list: index 5 with 3 layers inserts at 3, the end.
  const size_t at = std::min(index, doc.layers.size());
  doc.layers.insert(doc.layers.begin() + static_cast<Diff>(at), layer);
  doc.active_layer = at;
}

// Removes the layer at index, then keeps the active index on the list. The
// callers' guards leave at least one layer, so count − 1 never wraps.
void remove_keeping_active(Document& doc, size_t index) {
  doc.layers.erase(doc.layers.begin() + static_cast<Diff>(index));
  // With 3 layers and the last one active, removing index 2 leaves 2 layers, and the active index
  // drops from 2 to 1.
  if (doc.active_layer >= doc.layers.size()) doc.active_layer = doc.layers.size() - 1;
}

void replace_layers(Document& doc, const std::vector<Layer>& layers, uint64_t active) {
  doc.layers = layers;
  // max(count − 1, 0) in signed terms: an empty list leaves the index at 0.
  const uint64_t last = doc.layers.empty() ? 0 : doc.layers.size() - 1;
  // Taken after the new list is in place, because the bound depends on its length: a stored index
  // of 4 with 3 layers becomes 2.
  doc.active_layer = std::min(active, last);
}

}  // namespace

// --- ClearLayer ---
void ClearLayer::apply(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  // Only strokes and raster are emptied; the layer's texts, images and mask stay, so revert has
  // just these two to restore.
  layer->strokes.clear();
  layer->raster = Raster();
}
void ClearLayer::revert(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  // Assigned as copies, so the step keeps its own state for a later redo and undo.
  layer->strokes = strokes;
  layer->raster = raster;
}
std::string_view ClearLayer::label() const { return tr("Vider le calque", "Clear layer"); }

// --- InsertLayer ---
void InsertLayer::apply(Document& doc) const { insert_active(doc, index, layer); }
void InsertLayer::revert(Document& doc) const {
  // An index past the end changes nothing, and neither does a document down to its last layer.
  if (index < doc.layers.size() && doc.layers.size() > 1) remove_keeping_active(doc, index);
}
std::string_view InsertLayer::label() const { return tr("Ajouter calque", "Add layer"); }

// --- DeleteLayer ---
void DeleteLayer::apply(Document& doc) const {
  if (index < doc.layers.size() && doc.layers.size() >= 2) remove_keeping_active(doc, index);
}
// The restored layer also becomes the active one, whichever was active before the deletion.
void DeleteLayer::revert(Document& doc) const { insert_active(doc, index, layer); }
std::string_view DeleteLayer::label() const { return tr("Suppr. calque", "Delete layer"); }

// --- ReplaceLayers ---
void ReplaceLayers::apply(Document& doc) const { replace_layers(doc, after, active_after); }
void ReplaceLayers::revert(Document& doc) const { replace_layers(doc, before, active_before); }
std::string_view ReplaceLayers::label() const { return tr("Fusion / aplatir", "Merge / flatten"); }

// --- LayerProperties ---
LayerValues LayerValues::of(const Layer& layer) {
  // The braces fill LayerValues by position, so this order matters: two neighbours of the same
  // type, such as locked and lock_position, could be swapped without an error.
  return {layer.name,   layer.visible,       layer.opacity,    layer.blend,
          layer.clip,   layer.adjustment,    layer.fill,       layer.styles,
          layer.locked, layer.lock_position, layer.lock_alpha, layer.color_tag};
}
// The counterpart of of: a value added to one must be added to the other, or undo would not
// restore it. The layer's id, elements and raster are not touched.
void LayerValues::put_on(Layer& layer) const {
  layer.name = name;
  layer.visible = visible;
  layer.opacity = opacity;
  layer.blend = blend;
  layer.clip = clip;
  layer.adjustment = adjustment;
  layer.fill = fill;
  layer.styles = styles;
  layer.locked = locked;
  layer.lock_position = lock_position;
  layer.lock_alpha = lock_alpha;
  layer.color_tag = color_tag;
}
void LayerProperties::apply(Document& doc) const {
  for (const LayerValuesChange& c : changes) {
    // A layer that is gone is skipped and the remaining changes still take effect.
    if (Layer* layer = doc.find_layer(c.layer_id)) c.after.put_on(*layer);
  }
}
void LayerProperties::revert(Document& doc) const {
  for (const LayerValuesChange& c : changes) {
    if (Layer* layer = doc.find_layer(c.layer_id)) c.before.put_on(*layer);
  }
}
std::string_view LayerProperties::label() const {
  return tr("Propriétés du calque", "Layer properties");
}

}  // namespace morv
