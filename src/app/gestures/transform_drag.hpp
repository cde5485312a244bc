// A drag of one of the selection's transform handles.
#pragma once

#include <cstdint>

#include "model/types.hpp"

namespace morv {

// Scale about an anchor point, rotate or shear about a centre.
struct TransformHandle {
  enum class Kind : uint8_t { Scale, Rotate, Shear };
  Kind kind = Kind::Scale;
  Vec2 point;               // the anchor (Scale) or the centre (Rotate, Shear)
  float start_angle = 0.0f;  // Rotate: the pointer's angle about the centre at the grab
  bool bottom = false;       // Shear: the handle below the selection, else the right one
  Vec2 grab;                 // Shear: the document point grabbed
  friend bool operator==(const TransformHandle&, const TransformHandle&) = default;
};

struct TransformDrag {
  TransformHandle handle;
  Vec2 start_min;  // the selection's bounds when the handle was grabbed
  Vec2 start_max;
  Vec2 amount;         // scale factors, or shear factors; (1, 1) while rotating
  float angle = 0.0f;  // radians, 0 unless rotating
  friend bool operator==(const TransformDrag&, const TransformDrag&) = default;
};

}  // namespace morv
