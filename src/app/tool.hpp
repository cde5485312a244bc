// The current tool of the editor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morv {

// The value is the tool's number (Select = 0 … Gradient = 30).
enum class Tool : uint8_t {
  Select,
  Brush,
  Pencil,
  Eraser,
  PixelBrush,
  Airbrush,
  PixelEraser,
  CloneStamp,
  HealingBrush,
  Line,
  Arrow,
  Rectangle,
  Ellipse,
  Polygon,
  Star,
  Text,
  Pen,
  PaintBucket,
  Eyedropper,
  Hand,
  Cutout,
  Dodge,
  Burn,
  SpongeSaturate,
  SpongeDesaturate,
  LocalBlur,
  LocalSharpen,
  Smudge,
  Measure,
  Symmetry,
  Gradient,
};
inline constexpr size_t kToolCount = 31;

}  // namespace morv
