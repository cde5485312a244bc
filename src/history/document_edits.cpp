/*
 * Carries out recorded edits on a document and undoes them, mostly by writing a stored before or
 * after value over the current one. Layers, texts and frames are looked up by id or index on each
 * call, and an edit whose target isn't found does nothing. Since the edits keep no pointers into
 * the document, they can be applied and reverted repeatedly.
 */
#include "history/document_edits.hpp"

#include <algorithm>

#include "base/i18n.hpp"

namespace morv {
namespace {

// Null when either the layer or the text is missing. The pointer leads into the layer's vector, so
// use it before that list changes.
TextItem* find_text(Document& doc, uint64_t layer_id, uint64_t text_id) {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return nullptr;
  const auto it = std::find_if(layer->texts.begin(), layer->texts.end(),
                               [text_id](const TextItem& t) { return t.id == text_id; });
  return it == layer->texts.end() ? nullptr : &*it;
}

void put_layer(Document& doc, const Layer& layer) {
  if (Layer* target = doc.find_layer(layer.id)) *target = layer;
}

}  // namespace

// --- ChangeGuides ---
void ChangeGuides::apply(Document& doc) const { doc.guides = after; }
void ChangeGuides::revert(Document& doc) const { doc.guides = before; }
std::string_view ChangeGuides::label() const { return tr("Guide", "Guide"); }

// --- ChangeNamedSelections ---
void ChangeNamedSelections::apply(Document& doc) const {
  // Removal goes first: to replace the entry at position 2, the old one leaves and the new one
  // then takes position 2. In the opposite order, the removal could take out the new entry.
  remove_by_index(doc.named_selections, removed);
  reinsert_by_index(doc.named_selections, added);
}
void ChangeNamedSelections::revert(Document& doc) const {
  remove_by_index(doc.named_selections, added);
  reinsert_by_index(doc.named_selections, removed);
}
std::string_view ChangeNamedSelections::label() const {
  return tr("Sélection nommée", "Named selection");
}

// --- ChangeFrameDelay ---
void ChangeFrameDelay::apply(Document& doc) const {
  if (index < doc.frames.size()) doc.frames[index].delay_ms = after_ms;
}
void ChangeFrameDelay::revert(Document& doc) const {
  if (index < doc.frames.size()) doc.frames[index].delay_ms = before_ms;
}
std::string_view ChangeFrameDelay::label() const { return tr("Délai de la frame", "Frame delay"); }

// --- EditText ---
void EditText::apply(Document& doc) const {
  if (TextItem* t = find_text(doc, layer_id, text_id)) t->text = after;
}
void EditText::revert(Document& doc) const {
  if (TextItem* t = find_text(doc, layer_id, text_id)) t->text = before;
}
std::string_view EditText::label() const { return tr("Texte", "Text"); }

// --- ChangeLayerMask ---
MaskState MaskState::of(const Layer& layer) {
  // Filled by position, so the order has to match the members of MaskState. Both stored texts
  // share one type, as do both origins, and a swap would compile.
  return {layer.mask, layer.mask_png, layer.mask_origin, layer.undecoded_mask_png,
          layer.undecoded_mask_origin};
}
void MaskState::put_on(Layer& layer) const {
  layer.mask = mask;
  layer.mask_png = mask_png;
  layer.mask_origin = mask_origin;
  layer.undecoded_mask_png = undecoded_mask_png;
  layer.undecoded_mask_origin = undecoded_mask_origin;
}
void ChangeLayerMask::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) after.put_on(*layer);
}
void ChangeLayerMask::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) before.put_on(*layer);
}
std::string_view ChangeLayerMask::label() const {
  // Judged from the after state alone, so exchanging one mask for another is also labelled "Add
  // mask".
  return after.mask ? tr("Ajouter un masque", "Add mask") : tr("Retirer le masque", "Remove mask");
}

// --- RasterizeLayer ---
void RasterizeLayer::apply(Document& doc) const { put_layer(doc, after); }
// Both copies need the same layer id, since put_layer finds its target by the id of the copy it is
// given.
void RasterizeLayer::revert(Document& doc) const { put_layer(doc, before); }
std::string_view RasterizeLayer::label() const { return tr("Pixelliser", "Rasterize"); }

}  // namespace morv
