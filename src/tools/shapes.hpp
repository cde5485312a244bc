// The outlines of the six shape tools as ordinary strokes: the points are the
// outline, filled for closed shapes when asked.
#pragma once

#include <cstdint>

#include "model/document.hpp"

namespace morv {

enum class ShapeKind : uint8_t { Line, Arrow, Rectangle, Ellipse, Polygon, Star };

// A stroke from the drag start to its end; id and z stay 0 until the stroke
// is added to the document. `sides` matters to Polygon and Star only (3…16).
Stroke build_shape_stroke(ShapeKind kind, Vec2 start, Vec2 end, Rgba color, float width, bool fill,
                          uint64_t sides);

}  // namespace morv
