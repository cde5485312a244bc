// Edits of what the document holds beside its layers' elements (guides,
// named selections, frame delays), and of one part of one item or layer
// (the characters of a text, a layer's mask, a layer made over). Each holds
// only what it changes, so that a step recorded on a heavy document costs
// the guide list or the text, not two copies of every stroke's points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/indexed_lists.hpp"
#include "model/document.hpp"

namespace morv {

// The whole guide list before and after: a few numbers per guide.
struct ChangeGuides {
  std::vector<ManualGuide> before;
  std::vector<ManualGuide> after;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Entries taken out of the named-selection list and entries put in, by
// position: a replaced entry is one of each at the same position.
struct ChangeNamedSelections {
  std::vector<Indexed<NamedSelection>> removed;
  std::vector<Indexed<NamedSelection>> added;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// A frame past the end of the list is left alone.
struct ChangeFrameDelay {
  size_t index = 0;
  uint32_t before_ms = 0;
  uint32_t after_ms = 0;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// The characters of one text item; its look belongs to RestyleElements.
struct EditText {
  uint64_t layer_id = 0;
  uint64_t text_id = 0;
  std::string before;
  std::string after;

  // Glyph runs are laid out again from the new characters.
  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// A layer's mask with its stored form; tiles are shared with the layer.
struct MaskState {
  std::optional<Raster> mask;
  StoredText mask_png;
  IVec2 mask_origin;
  StoredText undecoded_mask_png;
  IVec2 undecoded_mask_origin;

  static MaskState of(const Layer& layer);
  void put_on(Layer& layer) const;
};

// A mask given to a layer or taken from it.
struct ChangeLayerMask {
  uint64_t layer_id = 0;
  MaskState before;
  MaskState after;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// One layer made over (pictures turned into its pixels): the layer before
// and after, the other layers untouched. Tiles and image pixels are shared;
// the layer's elements are copied.
struct RasterizeLayer {
  Layer before;
  Layer after;

  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

}  // namespace morv
