/*
 * Turns pointer positions over the curve editor into changes of one channel's point list, and the
 * list back into screen points for drawing. Both directions share one rectangle mapping, with y
 * flipped because curve values grow upwards and screen y downwards. Adding and removing go through
 * one hit test measured on the screen, while a drag takes an index and relies on a list already
 * normalised.
 */
#include "app/commands/layers/curve_edit.hpp"

#include <algorithm>
#include <cmath>

#include "base/num.hpp"
#include "editing/color_math.hpp"

namespace morv {
namespace {

using Diff = std::vector<CurvePoint>::difference_type;

bool point_within_hit_radius(const std::vector<CurvePoint>& points, const CurveRect& rect,
                             Vec2 pointer, size_t* index = nullptr) {
  const std::optional<CurveHit> hit = nearest_curve_point(points, 0, rect, pointer);
  // The negated <= also makes a NaN distance a miss, which a plain > would let through. A point at
  // exactly the hit radius still counts as hit.
  if (!hit || !(hit->distance <= kCurveHitRadius)) return false;
  if (index) *index = hit->index;
  return true;
}

}  // namespace

std::optional<CurveHit> nearest_curve_point(const std::vector<CurvePoint>& points,
                                            size_t first_index, const CurveRect& rect,
                                            Vec2 pointer) {
  std::optional<CurveHit> best;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec2 at = curve_point_on_screen(rect, points[i]);
    const float dx = at.x - pointer.x;
    const float dy = at.y - pointer.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Strictly smaller: the earlier point keeps a tie.
    if (!best || distance < best->distance) best = CurveHit{first_index + i, distance};
  }
  return best;
}

// With left 100 and a width of 200, a pointer at x 150 gives 50 / 200 · 255 = 63.75. The fraction
// is kept; callers round when they store a point.
Vec2 curve_position(const CurveRect& rect, Vec2 pointer) {
  const float x = (pointer.x - rect.left) / rect.width() * 255.0f;
  const float y = (rect.bottom - pointer.y) / rect.height() * 255.0f;
  // fmin/fmax: a degenerate rectangle (NaN) lands on 0, not outside the range.
  return {std::fmax(0.0f, std::fmin(x, 255.0f)), std::fmax(0.0f, std::fmin(y, 255.0f))};
}

Vec2 curve_point_on_screen(const CurveRect& rect, CurvePoint point) {
  return {rect.left + rect.width() * static_cast<float>(point.first) / 255.0f,
          rect.bottom - rect.height() * static_cast<float>(point.second) / 255.0f};
}

bool normalise_curve_points(std::vector<CurvePoint>& points) {
  const std::vector<CurvePoint> before = points;
  // Stability decides which duplicate survives: (10,5), (0,0), (10,9) becomes (0,0), (10,5), since
  // std::unique keeps the first of each run.
  std::stable_sort(points.begin(), points.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.first < b.first; });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const CurvePoint& a, const CurvePoint& b) {
                             return a.first == b.first;
                           }),
               points.end());
  return points != before;
}

void drag_curve_point(std::vector<CurvePoint>& points, size_t index, Vec2 curve_pos) {
  if (index >= points.size()) return;
  // Neighbours at x 40 and 90 leave 41 to 89. The bounds are whole numbers, so rounding afterwards
  // cannot land on a neighbour's x.
  const float lo = index == 0 ? 0.0f : static_cast<float>(points[index - 1].first) + 1.0f;
  const float hi =
      index + 1 == points.size() ? 255.0f : static_cast<float>(points[index + 1].first) - 1.0f;
  // A normalised list keeps lo ≤ hi; the guard keeps std::clamp defined even
  // if a caller forgot to normalise.
  const float x = std::clamp(curve_pos.x, lo, std::max(lo, hi));
  points[index] = {round_byte(x), round_byte(curve_pos.y)};
}

bool add_curve_point(std::vector<CurvePoint>& points, const CurveRect& rect, Vec2 pointer) {
  if (points.size() >= kCurveMaxPoints) return false;
  if (point_within_hit_radius(points, rect, pointer)) return false;
  const Vec2 at = curve_position(rect, pointer);
  const std::vector<CurvePoint> before = points;
  points.emplace_back(round_byte(at.x), round_byte(at.y));
  // The new point was appended last, so at a used x it sorts behind the existing one and is the
  // one dropped.
  normalise_curve_points(points);
  return points != before;
}

bool remove_curve_point(std::vector<CurvePoint>& points, const CurveRect& rect, Vec2 pointer) {
  if (points.size() <= kCurveMinPoints) return false;
  size_t index = 0;
  if (!point_within_hit_radius(points, rect, pointer, &index)) return false;
  // The hit test counts from 0, so its index is directly an offset into this list. End points can
  // be removed like the others.
  points.erase(points.begin() + static_cast<Diff>(index));
  return true;
}

std::array<Vec2, kCurveSampleCount> curve_samples(const std::vector<CurvePoint>& points,
                                                  const CurveRect& rect) {
  const std::array<uint8_t, 256> lut = build_curve_lut(points);
  std::array<Vec2, kCurveSampleCount> samples{};
  const float last = static_cast<float>(kCurveSampleCount - 1);
  for (size_t i = 0; i < kCurveSampleCount; ++i) {
    const float t = static_cast<float>(i) / last;
    // Sample 32 has t = 0.5, so 127.5 rounds to entry 128. Only the table index is rounded; the
    // screen x keeps the exact t, which spaces the samples evenly.
    const size_t input = static_cast<size_t>(std::round(255.0f * t));
    samples[i] = {rect.left + rect.width() * t,
                  rect.bottom - rect.height() * static_cast<float>(lut[input]) / 255.0f};
  }
  return samples;
}

// Returns a reference into `curves`, so edits through it change the adjustment itself; it must not
// outlive `curves`.
std::vector<CurvePoint>& curve_channel_points(Adjustment::CurvesFree& curves, uint8_t channel) {
  switch (channel) {
    case 1:
      return curves.r;
    case 2:
      return curves.g;
    case 3:
      return curves.b;
    default:
      return curves.master;
  }
}

}  // namespace morv
