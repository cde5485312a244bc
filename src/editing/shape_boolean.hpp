// Union, subtraction and intersection of two filled outlines, as the outer
// rings of the result. The stroke model has no holes, so a result with a hole
// is refused rather than silently filled in. Document pixels, y down.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"

namespace morv {

// A polygon vertex in document pixels, widened to 64-bit floats.
struct DVec2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const DVec2&, const DVec2&) = default;
};

enum class BooleanOp : uint8_t { Union = 0, Subtract = 1, Intersection = 2 };

enum class BooleanOutcome : uint8_t {
  Rings,   // at least one ring, none with a hole
  Empty,   // nothing is left
  Hole,    // some piece of the result encloses a hole
  Failed,  // the polygon library gave up
};

struct BooleanResult {
  BooleanOutcome outcome = BooleanOutcome::Empty;
  // Closed rings (first point repeated at the end), larger area first; only
  // with Rings.
  std::vector<std::vector<Vec2>> rings;
};

// The stroke's point positions widened to double, closed by repeating the
// first point when the last differs from it.
std::vector<DVec2> shape_to_polygon(const std::vector<StrokePoint>& points);

// Subtract takes the clip from the subject. Both are read with the non-zero
// rule on a grid of 0.01 px.
BooleanResult shape_boolean(const std::vector<DVec2>& subject, const std::vector<DVec2>& clip,
                            BooleanOp op);

// A coordinate on the 0.01 px grid: ×100 truncated toward zero, NaN as 0,
// held inside the range the polygon library accepts.
int64_t to_boolean_grid(double v);

// A ring's area in 32-bit floats over consecutive points, without a closing
// term (rings repeat their first point).
float ring_area(const std::vector<Vec2>& ring);

// Closed rings read with the even-odd rule, as one point list that the
// non-zero rule fills the same (rings joined through the first ring's first
// point); empty when nothing is enclosed, none when the library gave up.
std::optional<std::vector<Vec2>> even_odd_as_non_zero(const std::vector<std::vector<Vec2>>& rings);

}  // namespace morv
