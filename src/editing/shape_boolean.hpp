// Union, subtraction and intersection of two filled outlines, as the outer
// rings of the result. The stroke model has no holes, so a result with a hole
// is refused rather than silently filled in. Document pixels, y down.
#pragma once

#include <cstdint>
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
  Rings,       // at least one ring, none with a hole
  Empty,       // nothing is left
  Hole,        // some piece of the result encloses a hole
  Failed,      // the polygon library gave up
  TooComplex,  // the library would work past kMaxBooleanWork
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
// rule on a grid of 0.01 px. Shapes that cross themselves thousands of times
// are refused before the library's call, which no cancel reaches.
BooleanResult shape_boolean(const std::vector<DVec2>& subject, const std::vector<DVec2>& clip,
                            BooleanOp op);

// A coordinate on the 0.01 px grid: ×100 truncated toward zero, NaN as 0,
// held inside the range the polygon library accepts.
int64_t to_boolean_grid(double v);

// A ring's area in 32-bit floats over consecutive points, without a closing
// term (rings repeat their first point).
float ring_area(const std::vector<Vec2>& ring);

// The most work the polygon library is let do in one call, in steps of its
// sweep (a few nanoseconds each, counted before the call from the edges, the
// edges its sweep walks at each height and the pairs of edges that may
// cross): about a second. Nothing stops the library once called, so a job
// that asks it for more (an import, a command) could be neither cancelled
// nor waited for at a close.
inline constexpr uint64_t kMaxBooleanWork = 200'000'000;

struct EvenOddJoin {
  enum class Outcome : uint8_t {
    Joined,
    TooComplex,  // its work would pass kMaxBooleanWork
    Failed,      // the library gave up
  };
  Outcome outcome = Outcome::Failed;
  // With Joined: empty when nothing is enclosed.
  std::vector<Vec2> points;
};

// Closed rings read with the even-odd rule, as one point list that the
// non-zero rule fills the same (rings joined through the first ring's first
// point).
EvenOddJoin even_odd_as_non_zero(const std::vector<std::vector<Vec2>>& rings);

}  // namespace morv
