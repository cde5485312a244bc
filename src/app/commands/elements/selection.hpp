// Choices of the area selection: the Select tool's shape, the magic wand's
// reach, and the refinements of the pixel selection.
#pragma once

#include <cstdint>

namespace morv {

enum class SelectionShape : uint8_t {
  Rectangle = 0,
  Ellipse = 1,
  Lasso = 2,
  PolygonLasso = 3,
  Wand = 4
};

// Contiguous: only elements reached through touching boxes; Global: every
// element of the layer.
enum class WandScope : uint8_t { Contiguous = 0, Global = 1 };

enum class RefineKind : uint8_t { Feather, Dilate, Contract };

enum class SnapAxis : uint8_t { Vertical, Horizontal };

// A line the dragged selection snapped to: x = position (Vertical) or
// y = position (Horizontal), in document pixels, across the whole document.
struct SnapLine {
  SnapAxis axis = SnapAxis::Vertical;
  float position = 0.0f;
  friend bool operator==(const SnapLine&, const SnapLine&) = default;
};

}  // namespace morv
