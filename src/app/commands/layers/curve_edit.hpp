// The rules of the free-curve editor on plain values: the hit test, the
// mapping between the editor's screen rectangle and curve units, and the
// changes a drag, a click and a right-click make to one channel's point list.
// A point list holds (x, y) bytes, kept strictly increasing in x by these
// rules once normalise_curve_points has run on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/adjustment.hpp"
#include "model/types.hpp"

namespace morv {

inline constexpr size_t kCurveMaxPoints = 16;
inline constexpr size_t kCurveMinPoints = 2;
// Screen points within which the pointer hits a point.
inline constexpr float kCurveHitRadius = 10.0f;
inline constexpr size_t kCurveSampleCount = 65;

// The editor's area on the screen, in points (y grows downwards).
struct CurveRect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

struct CurveHit {
  size_t index = 0;
  float distance = 0.0f;
  friend bool operator==(const CurveHit&, const CurveHit&) = default;
};

// The point nearest to the pointer and its distance in screen points; the
// earlier point wins a tie; the index counts from `first_index`. None for an
// empty list.
std::optional<CurveHit> nearest_curve_point(const std::vector<CurvePoint>& points,
                                            size_t first_index, const CurveRect& rect,
                                            Vec2 pointer);

// The pointer in curve units, each clamped to 0 … 255 (x right, y up).
Vec2 curve_position(const CurveRect& rect, Vec2 pointer);
// A point's place on the screen.
Vec2 curve_point_on_screen(const CurveRect& rect, CurvePoint point);

// Sorts the list stably by x and drops every point whose x equals the one
// before it. Run before the first change of a list read from a file, so that
// the drag bounds cannot cross. Returns whether the list changed.
bool normalise_curve_points(std::vector<CurvePoint>& points);

// The point at `index` moves to (round(clamp(x, lo, hi)), round(y)), lo and
// hi one unit inside its neighbours (0 and 255 at the ends). An index past
// the list changes nothing. The list must be normalised.
void drag_curve_point(std::vector<CurvePoint>& points, size_t index, Vec2 curve_pos);

// A primary click: with no point within the hit radius and fewer than 16
// points, appends (round(x), round(y)), sorts by x and drops repeated x (so a
// click at a used x adds nothing). Returns whether the list changed.
bool add_curve_point(std::vector<CurvePoint>& points, const CurveRect& rect, Vec2 pointer);

// A secondary click: with at least 3 points, removes the point within the
// hit radius. Returns whether the list changed.
bool remove_curve_point(std::vector<CurvePoint>& points, const CurveRect& rect, Vec2 pointer);

// The 65 screen points of the drawn curve: sample i at x = left + width · i
// / 64 and the look-up table's value at round(255 · i / 64).
std::array<Vec2, kCurveSampleCount> curve_samples(const std::vector<CurvePoint>& points,
                                                  const CurveRect& rect);

// The list that channel 0 (master), 1 (red), 2 (green) or 3 (blue) names;
// master for any other value.
std::vector<CurvePoint>& curve_channel_points(Adjustment::CurvesFree& curves, uint8_t channel);

}  // namespace morv
