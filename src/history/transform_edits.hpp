// Edits that change where elements are: move, align, scale, rotate, shear and
// pen-path editing. All of them report a geometry change on undo and redo.
//
// Scale, rotate and shear also carry the geometry each affected element had
// before, captured by their make() from the document they are about to change,
// and restore it exactly on revert: a computed inverse cannot undo a clamped
// text or image size, and the inverse of a two-axis shear is not the shear by
// the negated factors.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/document.hpp"
#include "editing/element_transforms.hpp"

namespace morv {

// What scale, rotate and shear change of each listed element of one layer,
// in the layer's list order.
struct ElementGeometry {
  struct StrokeShape {
    uint64_t id = 0;
    std::vector<StrokePoint> points;
    float base_width = 0.0f;
    std::optional<PenPath> anchors;
    Vec2 gradient_from;  // meaningful when the stroke has a gradient
    Vec2 gradient_to;
  };
  struct TextPlace {
    uint64_t id = 0;
    Vec2 pos;
    float size = 0.0f;
    float rot = 0.0f;
  };
  struct ImagePlace {
    uint64_t id = 0;
    Vec2 pos;
    Vec2 size;
    float rot = 0.0f;
  };
  std::vector<StrokeShape> strokes;
  std::vector<TextPlace> texts;
  std::vector<ImagePlace> images;

  static ElementGeometry capture(const Document& doc, uint64_t layer_id, const ElementIds& ids);
  // Puts the saved values back on the elements they were taken from.
  void restore(Document& doc, uint64_t layer_id) const;
};

struct MoveElements {
  uint64_t layer_id = 0;
  Vec2 delta;
  ElementIds ids;

  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct ElementDelta {
  uint64_t id = 0;
  Vec2 delta;
};

// Each id moves by its own delta: the stroke with that id (points, pen anchors
// and gradient ends), else the text item, else the image item.
struct AlignElements {
  uint64_t layer_id = 0;
  std::vector<ElementDelta> deltas;

  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct ScaleElements {
  float sx = 1.0f;
  float sy = 1.0f;
  uint64_t layer_id = 0;
  Vec2 origin;
  ElementIds ids;
  ElementGeometry before;

  // Recorders never pass a factor whose magnitude is below 0.01.
  static ScaleElements make(const Document& doc, uint64_t layer_id, ElementIds ids, Vec2 origin,
                            float sx, float sy);
  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

// The pen path and the points of one stroke on each side of a path edit.
struct PathState {
  std::vector<Anchor> anchors;
  bool closed = false;
  std::vector<StrokePoint> points;
};

struct EditPath {
  uint64_t layer_id = 0;
  uint64_t stroke_id = 0;
  PathState before;
  PathState after;

  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct RotateElements {
  float angle = 0.0f;  // radians
  uint64_t layer_id = 0;
  Vec2 centre;
  ElementIds ids;
  ElementGeometry before;

  static RotateElements make(const Document& doc, uint64_t layer_id, ElementIds ids, Vec2 centre,
                             float angle);
  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

struct ShearElements {
  float kx = 0.0f;
  float ky = 0.0f;
  uint64_t layer_id = 0;
  Vec2 origin;
  ElementIds ids;
  ElementGeometry before;

  static ShearElements make(const Document& doc, uint64_t layer_id, ElementIds ids, Vec2 origin,
                            float kx, float ky);
  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const;
  void revert(Document& doc) const;
  std::string_view label() const;
};

}  // namespace morv
