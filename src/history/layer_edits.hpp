// Edits of the layer stack, of a layer's whole content and of its values:
// clearing a layer, inserting, deleting and replacing layers, and the values
// the layers panel sets in place. Positions are indices into the
// document's layer list (bottom first); layer copies share their tiles and
// image pixels with the document, so these edits cost pointers, not pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.hpp"

namespace morv {

// Drops the layer's strokes and raster; text items, image items and the mask stay.
struct ClearLayer {
  uint64_t layer_id = 0;
  Raster raster;                // the layer's raster before
  std::vector<Stroke> strokes;  // the layer's strokes before

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Inserts at min(index, count) and makes that layer active. Revert removes
// the layer at index only while index < count and more than one layer exists.
struct InsertLayer {
  size_t index = 0;
  Layer layer;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Removes the layer at index only while index < count and at least two layers
// exist; revert puts the stored copy back and makes it active.
struct DeleteLayer {
  size_t index = 0;
  Layer layer;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Replaces the whole layer list; the active index is held to the new list.
struct ReplaceLayers {
  uint64_t active_before = 0;
  uint64_t active_after = 0;
  std::vector<Layer> before;
  std::vector<Layer> after;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// What a layer is set to apart from its content: the values the layers panel
// changes in place (name, visibility, opacity, blend mode, clipping, the
// adjustment and fill parameters, styles, locks and colour tag). Elements,
// pixels, the mask and the group belong to other edits.
struct LayerValues {
  std::string name;
  bool visible = true;
  float opacity = 1.0f;
  BlendMode blend = BlendMode::Normal;
  bool clip = false;
  std::optional<Adjustment> adjustment;
  std::optional<LayerFill> fill;
  std::vector<LayerStyle> styles;
  bool locked = false;
  bool lock_position = false;
  bool lock_alpha = false;
  std::optional<Rgb> color_tag;

  static LayerValues of(const Layer& layer);
  void put_on(Layer& layer) const;
  friend bool operator==(const LayerValues&, const LayerValues&) = default;
};

struct LayerValuesChange {
  uint64_t layer_id = 0;
  LayerValues before;
  LayerValues after;
};

// One gesture's changes of the values of one or more layers (a group's
// visibility switches every member at once). A missing layer is skipped.
struct LayerProperties {
  std::vector<LayerValuesChange> changes;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

}  // namespace morv
