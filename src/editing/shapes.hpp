// The outlines of the six shape tools and the fourteen library stamps as
// ordinary strokes: the points are the outline, filled for closed shapes
// when asked. Coordinates are document pixels, y down.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/document.hpp"

namespace morv {

enum class ShapeKind : uint8_t { Line, Arrow, Rectangle, Ellipse, Polygon, Star };

// In the order of the element library's grid.
enum class StampShape : uint8_t {
  Heart,
  SpeechBubble,
  Badge,
  Cross,
  Checkmark,
  Banner,
  ArrowRight,
  ArrowUp,
  Bolt,
  Pin,
  Home,
  Gear,
  Sun,
  Cloud,
};
inline constexpr size_t kStampShapeCount = 14;

// A stroke from the drag start to its end; id and z stay 0 until the stroke
// is added to the document. `sides` matters to Polygon and Star only (3…16).
Stroke build_shape_stroke(ShapeKind kind, Vec2 start, Vec2 end, Rgba color, float width, bool fill,
                          uint64_t sides);

// The stamp's unit outline scaled to a square of side `size` about `centre`;
// a Checkmark is an open tick and never filled.
Stroke build_stamp_stroke(StampShape shape, Vec2 centre, float size, Rgba color, float width,
                          bool fill);

// The outline in the square −1…1 on both axes (y down); closed outlines
// repeat their first point at the end.
std::vector<Vec2> stamp_shape_outline(StampShape shape);

// The display name in the current language.
std::string_view stamp_shape_name(StampShape shape);

}  // namespace morv
