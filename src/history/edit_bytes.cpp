/*
 * Prices one undo step in bytes. edit_bytes visits the edit and lands in the bytes_of overload for
 * its kind, which adds two sums: copied, for data the step has to itself on either list, and
 * unshared, tile_bytes or pixel_bytes, for buffers that count only on the side held. Kinds with
 * two states call held_of twice, the second time with its arguments swapped, to get the held state
 * and the one to compare it with. Nothing here changes the edit or keeps state between calls.
 */
#include "history/edit_bytes.hpp"

#include <type_traits>
#include <unordered_set>

namespace morv {
namespace {

template <class T>
uint64_t vector_bytes(const std::vector<T>& list) {
  // Counts elements, not capacity, and only their fixed part: 3 elements of 16 bytes give 48.
  // Whatever an element owns on the heap has to be added by the caller.
  return list.size() * sizeof(T);
}

// A short string lives inside its object.
uint64_t string_bytes(const std::string& s) {
  // An empty string's capacity is the room inside the object, so only a larger capacity means a
  // heap block; the extra 1 is the terminator. Where that room is 15, capacity 15 costs 0 and
  // capacity 30 costs 31.
  return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

uint64_t copied(const Stroke& s) {
  uint64_t bytes = sizeof(Stroke) + vector_bytes(s.points);
  // Gradient and anchors may each be absent, so both are tested before their lists are read.
  if (s.gradient) bytes += vector_bytes(s.gradient->stops);
  if (s.anchors) bytes += vector_bytes(s.anchors->anchors);
  return bytes;
}

uint64_t copied(const TextItem& t) {
  return sizeof(TextItem) + string_bytes(t.text) +
         (t.font_family ? string_bytes(*t.font_family) : 0);
}

// The pixel and PNG bytes are left out on purpose: pixel_bytes counts them, and only on the side
// that holds them.
uint64_t copied(const ImageItem&) { return sizeof(ImageItem); }

uint64_t copied(const NamedSelection& n) {
  return sizeof(NamedSelection) + string_bytes(n.name) + vector_bytes(n.ids);
}

// Declared ahead of the list template, which calls it for lists of layers: argument-dependent
// lookup does not search an unnamed namespace, so a later declaration would not be found.
uint64_t copied(const Layer& layer);

template <class T>
uint64_t copied(const Indexed<T>& entry) {
  // The position is counted apart from the item, whose own overload adds its heap data.
  return sizeof(size_t) + copied(entry.item);
}

template <class T>
uint64_t copied(const std::vector<T>& list) {
  uint64_t bytes = 0;
  for (const T& item : list) bytes += copied(item);
  return bytes;
}

uint64_t copied(const Layer& layer) {
  // The tiles of the raster and mask and the pixels of the images are missing from this sum;
  // unshared adds them.
  return sizeof(Layer) + string_bytes(layer.name) + copied(layer.strokes) +
         copied(layer.texts) + copied(layer.images) + vector_bytes(layer.styles);
}

uint64_t copied(const ElementIds& ids) {
  return vector_bytes(ids.strokes) + vector_bytes(ids.texts) + vector_bytes(ids.images);
}

uint64_t copied(const ElementGeometry& g) {
  uint64_t bytes = vector_bytes(g.texts) + vector_bytes(g.images);
  for (const auto& s : g.strokes) {
    bytes += sizeof(s) + vector_bytes(s.points) +
             (s.anchors ? vector_bytes(s.anchors->anchors) : 0);
  }
  return bytes;
}

uint64_t copied(const PathState& p) {
  return vector_bytes(p.anchors) + vector_bytes(p.points);
}

// --- Shared buffers held on one side only ---

uint64_t tile_bytes(const SharedTile& held, const Tile* other) {
  // Buffers are compared by address, not content: an empty slot or the very same tile costs 0, any
  // other tile the flat kTileBytes.
  return held && held.get() != other ? kTileBytes : 0;
}

uint64_t unshared_tiles(const Raster& held, const Raster* other) {
  uint64_t bytes = 0;
  for (const auto& [key, tile] : held.tiles()) {
    // Tiles are paired by key, so a tile is free only if the other raster holds the same buffer
    // under the same key.
    bytes += tile_bytes(tile, other ? other->find_tile(key) : nullptr);
  }
  return bytes;
}

uint64_t pixel_bytes(const ImageItem& image) {
  return (image.pixels ? image.pixels->bytes.size() : 0) + image.png.size();
}

uint64_t unshared_pixels(const std::vector<ImageItem>& held, const std::vector<ImageItem>* other) {
  // Images are matched by pixel buffer rather than by id or position, so an item that was moved or
  // reordered but still points at the same buffer adds nothing.
  std::unordered_set<const PixelBuffer*> theirs;
  if (other) {
    for (const ImageItem& i : *other) theirs.insert(i.pixels.get());
  }
  uint64_t bytes = 0;
  for (const ImageItem& i : held) {
    if (!theirs.contains(i.pixels.get())) bytes += pixel_bytes(i);
  }
  return bytes;
}

// The tiles and pixels of `held` that `other` (the same layer on the other
// side, if any) does not hold too.
uint64_t unshared(const Layer& held, const Layer* other) {
  uint64_t bytes = unshared_tiles(held.raster, other ? &other->raster : nullptr) +
                   unshared_pixels(held.images, other ? &other->images : nullptr);
  if (held.mask) {
    // Without a mask on the other side the null pointer makes all tiles of this one count.
    bytes += unshared_tiles(*held.mask, other && other->mask ? &*other->mask : nullptr);
  }
  return bytes;
}

// Returns the first layer with the id, or null, which makes unshared count the whole layer as held
// on one side only.
const Layer* same_layer(const std::vector<Layer>& layers, uint64_t id) {
  for (const Layer& l : layers) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

uint64_t unshared(const std::vector<Layer>& held, const std::vector<Layer>& other) {
  uint64_t bytes = 0;
  // Pairing by id keeps a reordered layer free: moved from position 0 to 2, it is still compared
  // with itself.
  for (const Layer& l : held) bytes += unshared(l, same_layer(other, l.id));
  return bytes;
}

uint64_t unshared(const Document& held, const Document& other) {
  uint64_t bytes = unshared(held.layers, other.layers);
  for (size_t f = 0; f < held.frames.size(); ++f) {
    static const std::vector<Layer> none;
    // Frames are paired by position. With 3 frames held against 2, the third meets the empty list
    // and counts in full; the static list lets both branches yield a reference, so no layers are
    // copied.
    bytes += unshared(held.frames[f].layers,
                      f < other.frames.size() ? other.frames[f].layers : none);
  }
  return bytes;
}

// The copied data of a whole document (every layer's elements, frames,
// guides, named selections), without the tiles and pixels it shares.
uint64_t copied(const Document& doc) {
  uint64_t bytes = sizeof(Document) + copied(doc.layers) + copied(doc.named_selections) +
                   vector_bytes(doc.guides);
  for (const AnimationFrame& f : doc.frames) bytes += sizeof(f) + copied(f.layers);
  return bytes;
}

template <class T>
const T& held_of(const T& before, const T& after, HeldSide side) {
  return side == HeldSide::Before ? before : after;
}

// --- Per kind ---

uint64_t bytes_of(const AddStroke& e, HeldSide) { return copied(e.stroke); }
uint64_t bytes_of(const AddStrokes& e, HeldSide) { return copied(e.strokes); }
uint64_t bytes_of(const RemoveStrokes& e, HeldSide) { return copied(e.removed); }
uint64_t bytes_of(const SplitStrokes& e, HeldSide) {
  return copied(e.removed) + copied(e.added);
}
uint64_t bytes_of(const MoveElements& e, HeldSide) { return copied(e.ids); }
uint64_t bytes_of(const AlignElements& e, HeldSide) { return vector_bytes(e.deltas); }
uint64_t bytes_of(const ReorderElements& e, HeldSide) { return vector_bytes(e.changes); }
uint64_t bytes_of(const ClearLayer& e, HeldSide side) {
  // apply leaves the layer with a new empty raster, so there is no other raster to compare with;
  // once undone, the layer shares these tiles again.
  return copied(e.strokes) + (side == HeldSide::Before ? unshared_tiles(e.raster, nullptr) : 0);
}
uint64_t bytes_of(const AddText& e, HeldSide) { return copied(e.text); }
uint64_t bytes_of(const RemoveTexts& e, HeldSide) { return copied(e.removed); }
uint64_t bytes_of(const AddImage& e, HeldSide side) {
  // While the step can be undone the document still shows the image; only after an undo is the
  // step the holder of its pixels.
  return copied(e.image) + (side == HeldSide::After ? pixel_bytes(e.image) : 0);
}
uint64_t bytes_of(const RemoveImages& e, HeldSide side) {
  uint64_t bytes = copied(e.removed);
  if (side == HeldSide::Before) {
    for (const auto& r : e.removed) bytes += pixel_bytes(r.item);
  }
  return bytes;
}
uint64_t bytes_of(const ReplaceImage& e, HeldSide side) {
  const ImageItem& held = held_of(e.before, e.after, side);
  const ImageItem& other = held_of(e.after, e.before, side);
  // Both items are stored whichever side is held, hence the 2; the pixels count only if the
  // replacement brought another buffer.
  return 2 * sizeof(ImageItem) + (held.pixels != other.pixels ? pixel_bytes(held) : 0);
}
uint64_t bytes_of(const InsertLayer& e, HeldSide side) {
  return copied(e.layer) + (side == HeldSide::After ? unshared(e.layer, nullptr) : 0);
}
uint64_t bytes_of(const DeleteLayer& e, HeldSide side) {
  return copied(e.layer) + (side == HeldSide::Before ? unshared(e.layer, nullptr) : 0);
}
uint64_t bytes_of(const ReplaceLayers& e, HeldSide side) {
  return copied(e.before) + copied(e.after) +
         unshared(held_of(e.before, e.after, side), held_of(e.after, e.before, side));
}
uint64_t bytes_of(const ScaleElements& e, HeldSide) { return copied(e.ids) + copied(e.before); }
uint64_t bytes_of(const RotateElements& e, HeldSide) { return copied(e.ids) + copied(e.before); }
uint64_t bytes_of(const ShearElements& e, HeldSide) { return copied(e.ids) + copied(e.before); }
uint64_t bytes_of(const PaintTiles& e, HeldSide side) {
  uint64_t bytes = vector_bytes(e.changes);
  for (const TileChange& c : e.changes) {
    // Painting where no tile was: the null before costs 0 on the undo list, the new tile
    // kTileBytes on the redo list.
    bytes += tile_bytes(held_of(c.before, c.after, side), held_of(c.after, c.before, side).get());
  }
  return bytes;
}
uint64_t bytes_of(const Snapshot& e, HeldSide side) {
  return copied(e.before) + copied(e.after) +
         unshared(held_of(e.before, e.after, side), held_of(e.after, e.before, side));
}
uint64_t bytes_of(const EditPath& e, HeldSide) { return copied(e.before) + copied(e.after); }
uint64_t bytes_of(const LayerProperties& e, HeldSide) { return vector_bytes(e.changes); }
uint64_t bytes_of(const RestyleElements& e, HeldSide) {
  return copied(e.strokes_before) + copied(e.strokes_after) + copied(e.texts_before) +
         copied(e.texts_after);
}
uint64_t bytes_of(const ChangeGuides& e, HeldSide) {
  return vector_bytes(e.before) + vector_bytes(e.after);
}
uint64_t bytes_of(const ChangeNamedSelections& e, HeldSide) {
  return copied(e.removed) + copied(e.added);
}
// This kind adds nothing to the sizeof(Edit) that edit_bytes already counts.
uint64_t bytes_of(const ChangeFrameDelay&, HeldSide) { return 0; }
uint64_t bytes_of(const EditText& e, HeldSide) {
  return string_bytes(e.before) + string_bytes(e.after);
}
uint64_t bytes_of(const ChangeLayerMask& e, HeldSide side) {
  const MaskState& held = held_of(e.before, e.after, side);
  const MaskState& other = held_of(e.after, e.before, side);
  if (!held.mask) return 0;
  return unshared_tiles(*held.mask, other.mask ? &*other.mask : nullptr);
}
uint64_t bytes_of(const RasterizeLayer& e, HeldSide side) {
  // Each side is one layer, not a list, so the two are compared directly, without a search by id.
  return copied(e.before) + copied(e.after) +
         unshared(held_of(e.before, e.after, side), &held_of(e.after, e.before, side));
}

}  // namespace

uint64_t edit_bytes(const Edit& edit, HeldSide side) {
  // A variant stores its alternative inside itself, so sizeof(Edit) is the same base cost for each
  // kind.
  return sizeof(Edit) + std::visit([side](const auto& e) { return bytes_of(e, side); }, edit);
}

}  // namespace morv
