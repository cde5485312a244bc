// A guide being pulled out of a ruler or dragged along the canvas.
#pragma once

#include <cstdint>

namespace morv {

// New: a guide pulled out of a ruler, not in the document yet. Move: the
// document's guide at `index`, which stays where it is stored until the
// release. `position` is a document x (vertical) or y, never clamped.
struct GuideDrag {
  enum class Kind : uint8_t { New = 0, Move = 1, None = 2 };
  Kind kind = Kind::None;
  uint64_t index = 0;
  float position = 0.0f;
  bool vertical = false;
  bool active() const { return kind != Kind::None; }
  friend bool operator==(const GuideDrag&, const GuideDrag&) = default;
};

}  // namespace morv
