// Edits that add, remove, split, reorder or replace elements of one layer.
// Each names its layer by id; the first layer with that id is the one
// changed, and a missing layer or element makes the step change nothing.
// Every kind: apply performs the change, revert takes it back, label names it
// in the history list, kChangesGeometry says whether undo and redo may leave
// strokes that keep their ids with new geometry.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "history/indexed_lists.hpp"
#include "model/document.hpp"

namespace morv {

struct AddStroke {
  uint64_t layer_id = 0;
  Stroke stroke;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  // Removes the layer's last stroke: the linear log guarantees it is this one.
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct AddStrokes {
  uint64_t layer_id = 0;
  std::vector<Stroke> strokes;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  // Shortens the stroke list by the number carried, to 0 at least.
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct RemoveStrokes {
  uint64_t layer_id = 0;
  std::vector<Indexed<Stroke>> removed;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct SplitStrokes {
  uint64_t layer_id = 0;
  std::vector<Indexed<Stroke>> removed;
  std::vector<Stroke> added;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct ZChange {
  uint64_t id = 0;
  double old_z = 0.0;
  double new_z = 0.0;
};

// Strokes are looked for first, then image items, then text items.
struct ReorderElements {
  uint64_t layer_id = 0;
  std::vector<ZChange> changes;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct AddText {
  uint64_t layer_id = 0;
  TextItem text;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct RemoveTexts {
  uint64_t layer_id = 0;
  std::vector<Indexed<TextItem>> removed;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// The item carries its decoded pixels (shared, not copied).
struct AddImage {
  uint64_t layer_id = 0;
  ImageItem image;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct RemoveImages {
  uint64_t layer_id = 0;
  std::vector<Indexed<ImageItem>> removed;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Replaces the first image item with image_id.
struct ReplaceImage {
  uint64_t layer_id = 0;
  uint64_t image_id = 0;
  ImageItem before;
  ImageItem after;

  static constexpr bool kChangesGeometry = false;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// Which command gave elements their new look; it names the step.
enum class RestyleKind : uint8_t {
  Gradient,  // a gradient given, dragged or taken away
  Style,     // a pasted style, a style preset, the text options
};

// New looks for strokes and text items of one layer, in place: each listed
// element, found by id, takes the stored copy whole, except a text item's
// characters, which belong to the typing edits (an in-place edit may still be
// typing them). Before and after list the same ids in the same order.
struct RestyleElements {
  RestyleKind kind = RestyleKind::Style;
  uint64_t layer_id = 0;
  std::vector<Stroke> strokes_before;
  std::vector<Stroke> strokes_after;
  std::vector<TextItem> texts_before;
  std::vector<TextItem> texts_after;
  friend bool operator==(const RestyleElements&, const RestyleElements&) = default;

  // Widths, fills and gradients shape the cached meshes.
  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

}  // namespace morv
