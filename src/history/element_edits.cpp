/*
 * Carries out and takes back the changes to the strokes, texts and images of one layer. Each apply
 * or revert finds its layer by id and then works in one of three ways: at the end of a list, by
 * stored positions through remove_by_index and reinsert_by_index, or by element id through the
 * helpers below. The edits are const and hand out copies, so the same step can be undone and
 * redone repeatedly. Reverts that go by position or by the end of the list rely on the document
 * being just as apply left it, so steps must be taken back newest first.
 */
#include "history/element_edits.hpp"

#include <algorithm>

#include "base/i18n.hpp"

namespace morv {
namespace {

template <class T>
void remove_all_with_id(std::vector<T>& list, uint64_t id) {
  // Takes out all matches, not just the first, and leaves the list alone when there are none.
  std::erase_if(list, [id](const T& item) { return item.id == id; });
}

// The pointer leads into the list itself, so it is good only until the list grows, shrinks or is
// replaced.
template <class T>
T* find_by_id(std::vector<T>& list, uint64_t id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Only the z value changes; the element keeps its place in its list, and an id found in none of
// the three lists is ignored.
void set_z(Layer& layer, uint64_t id, double z) {
  if (Stroke* s = find_by_id(layer.strokes, id)) {
    s->z = z;
  } else if (ImageItem* i = find_by_id(layer.images, id)) {
    i->z = z;
  } else if (TextItem* t = find_by_id(layer.texts, id)) {
    t->z = z;
  }
}

void replace_image(Document& doc, uint64_t layer_id, uint64_t image_id, const ImageItem& with) {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  // The whole item is overwritten, its id included, so both stored states must carry image_id or
  // the next undo or redo would not find the item.
  if (ImageItem* image = find_by_id(layer->images, image_id)) *image = with;
}

}  // namespace

// --- AddStroke ---
void AddStroke::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) layer->strokes.push_back(stroke);
}
void AddStroke::revert(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  // pop_back on an empty list is undefined behaviour, hence the second test.
  if (layer && !layer->strokes.empty()) layer->strokes.pop_back();
}
std::string_view AddStroke::label() const { return tr("Trait", "Stroke"); }

// --- AddStrokes ---
void AddStrokes::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) {
    layer->strokes.insert(layer->strokes.end(), strokes.begin(), strokes.end());
  }
}
void AddStrokes::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) {
    // The min keeps the unsigned subtraction from wrapping: 10 strokes with 3 carried keeps 7,
    // while 2 strokes with 3 carried keeps 0.
    const size_t keep = layer->strokes.size() - std::min(layer->strokes.size(), strokes.size());
    layer->strokes.resize(keep);
  }
}
std::string_view AddStrokes::label() const { return tr("Coller / dupliquer", "Paste / duplicate"); }

// --- RemoveStrokes ---
void RemoveStrokes::apply(Document& doc) const {
  // The stored positions all refer to the list as it was before the first of them was removed.
  if (Layer* layer = doc.find_layer(layer_id)) remove_by_index(layer->strokes, removed);
}
void RemoveStrokes::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) reinsert_by_index(layer->strokes, removed);
}
std::string_view RemoveStrokes::label() const { return tr("Effacer", "Erase"); }

// --- SplitStrokes ---
void SplitStrokes::apply(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  remove_by_index(layer->strokes, removed);
  layer->strokes.insert(layer->strokes.end(), added.begin(), added.end());
}
void SplitStrokes::revert(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  // The pieces go before the originals return: removal is by id, so if a piece kept its original's
  // id, the reverse order would delete the restored stroke too.
  for (const auto& s : added) remove_all_with_id(layer->strokes, s.id);
  reinsert_by_index(layer->strokes, removed);
}
std::string_view SplitStrokes::label() const { return tr("Gomme partielle", "Partial erase"); }

// --- ReorderElements ---
void ReorderElements::apply(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  for (const auto& c : changes) set_z(*layer, c.id, c.new_z);
}
void ReorderElements::revert(Document& doc) const {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  // This runs in the same order as apply, so an id should be listed once: with entries 1 to 2 and
  // then 2 to 3, the revert would end at 2 instead of 1.
  for (const auto& c : changes) set_z(*layer, c.id, c.old_z);
}
std::string_view ReorderElements::label() const { return tr("Réordonner", "Reorder"); }

// --- AddText ---
void AddText::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) layer->texts.push_back(text);
}
void AddText::revert(Document& doc) const {
  // Found by id, so the text need not be the last in the list.
  if (Layer* layer = doc.find_layer(layer_id)) remove_all_with_id(layer->texts, text.id);
}
std::string_view AddText::label() const { return tr("Texte", "Text"); }

// --- RemoveTexts ---
void RemoveTexts::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) remove_by_index(layer->texts, removed);
}
void RemoveTexts::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) reinsert_by_index(layer->texts, removed);
}
std::string_view RemoveTexts::label() const { return tr("Suppr. texte", "Delete text"); }

// --- AddImage ---
void AddImage::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) layer->images.push_back(image);
}
void AddImage::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) remove_all_with_id(layer->images, image.id);
}
std::string_view AddImage::label() const { return tr("Image", "Image"); }

// --- RemoveImages ---
void RemoveImages::apply(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) remove_by_index(layer->images, removed);
}
void RemoveImages::revert(Document& doc) const {
  if (Layer* layer = doc.find_layer(layer_id)) reinsert_by_index(layer->images, removed);
}
std::string_view RemoveImages::label() const { return tr("Suppr. image", "Delete image"); }

// --- ReplaceImage ---
void ReplaceImage::apply(Document& doc) const { replace_image(doc, layer_id, image_id, after); }
void ReplaceImage::revert(Document& doc) const { replace_image(doc, layer_id, image_id, before); }
std::string_view ReplaceImage::label() const { return tr("Filtre / recadrage", "Filter / crop"); }

// --- RestyleElements ---
namespace {

// Overwrites elements where they stand, so list order is kept and no position has to be stored; an
// id no longer in the layer is passed over.
void restyle(Document& doc, uint64_t layer_id, const std::vector<Stroke>& strokes,
             const std::vector<TextItem>& texts) {
  Layer* layer = doc.find_layer(layer_id);
  if (!layer) return;
  for (const Stroke& s : strokes) {
    if (Stroke* target = find_by_id(layer->strokes, s.id)) *target = s;
  }
  for (const TextItem& t : texts) {
    TextItem* target = find_by_id(layer->texts, t.id);
    if (!target) continue;
    // The characters are moved aside before the copy overwrites them and put back afterwards. If
    // the step stored "ab" and the item now reads "abc", undo restores the old look and leaves
    // "abc".
    std::string typed = std::move(target->text);
    *target = t;
    target->text = std::move(typed);
  }
}

}  // namespace

void RestyleElements::apply(Document& doc) const {
  restyle(doc, layer_id, strokes_after, texts_after);
}
void RestyleElements::revert(Document& doc) const {
  restyle(doc, layer_id, strokes_before, texts_before);
}
std::string_view RestyleElements::label() const {
  // The kind picks the label only; apply and revert treat both alike.
  return kind == RestyleKind::Gradient ? tr("Dégradé", "Gradient")
                                       : tr("Coller le style", "Paste style");
}

}  // namespace morv
