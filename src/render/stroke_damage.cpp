/*
 * Works out which rectangle of a layer image to repaint after its strokes change. stamp_strokes
 * pairs each hash with a paint area, measuring a stroke only when the earlier stamps lack its
 * hash, and stroke_damage then compares two such lists by hash alone. Areas are clipped to the
 * limit they were measured with, so earlier stamps can be reused only under the same limit.
 */
#include "render/stroke_damage.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/num.hpp"
#include "render/ribbon.hpp"

namespace morv {

std::optional<StrokeReach> stroke_reach(const Stroke& stroke) {
  if (stroke.points.empty()) return std::nullopt;
  float x0 = stroke.points[0].pos.x, x1 = x0, y0 = stroke.points[0].pos.y, y1 = y0, widest = 0;
  for (const StrokePoint& p : stroke.points) {
    // std::min and std::max would pass over a NaN, since comparisons with it are false, so the
    // values are tested first.
    if (!std::isfinite(p.pos.x) || !std::isfinite(p.pos.y) || !std::isfinite(p.width)) {
      return std::nullopt;
    }
    x0 = std::min(x0, p.pos.x);
    x1 = std::max(x1, p.pos.x);
    y0 = std::min(y0, p.pos.y);
    y1 = std::max(y1, p.pos.y);
    widest = std::max(widest, p.width);
  }
  float grow = 0.0f;
  if (!stroke.fill) {
    // A box of 100 by 40 with widest width 6 grows by 6, or by 6 + 50 = 56 when smoothed.
    grow += std::max(widest, 1.0f);
    if (stroke.smooth) grow += 0.5f * std::max(x1 - x0, y1 - y0);
  }
  return StrokeReach{x0, y0, x1, y1, grow};
}

PixelRect stroke_paint_area(const Stroke& stroke, PixelRect limit) {
  // Tested before stroke_reach, whose nullopt also stands for no points and would here turn an
  // empty stroke into the whole limit.
  if (stroke.points.empty()) return {};
  std::optional<StrokeReach> reach = stroke_reach(stroke);
  if (!reach) return limit;
  if (!stroke.fill && stroke.smooth && stroke.points.size() >= 3) {
    // The curve itself rather than the bound of how far it may stray: its
    // samples are where the ribbon's quads and discs sit, each within half
    // the widest width of its sample.
    const std::vector<RibbonSample> samples = ribbon_samples(stroke);
    float x0 = samples[0].pos.x, x1 = x0, y0 = samples[0].pos.y, y1 = y0;
    for (const RibbonSample& s : samples) {
      x0 = std::min(x0, s.pos.x);
      x1 = std::max(x1, s.pos.x);
      y0 = std::min(y0, s.pos.y);
      y1 = std::max(y1, s.pos.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
      return limit;
    }
    float widest = 0.0f;
    for (const StrokePoint& p : stroke.points) widest = std::max(widest, p.width);
    reach = StrokeReach{x0, y0, x1, y1, std::max(widest, 1.0f)};
  }
  const auto [x0, y0, x1, y1, reach_grow] = *reach;
  // Two pixels of anti-aliasing and rounding on each side, as the painter's
  // own test of whether a stroke may touch an area, plus two more.
  const float grow = 4.0f + reach_grow;
  const auto lo = [](float v) { return sat_cast<int32_t>(std::floor(v)); };
  // An unsmoothed, unfilled point at x = 10 with width 2 has grow 6, giving lo(4) = 4 and hi(16) =
  // 17.
  const auto hi = [](float v) { return sat_cast<int32_t>(std::ceil(v) + 1.0f); };
  return intersect({lo(x0 - grow), lo(y0 - grow), hi(x1 + grow), hi(y1 + grow)}, limit);
}

std::vector<StrokeStamp> stamp_strokes(const std::vector<StrokeStamp>& before,
                                       const std::vector<Stroke>& strokes,
                                       const std::vector<uint64_t>& hashes, PixelRect limit) {
  std::unordered_map<uint64_t, PixelRect> known;
  known.reserve(before.size());
  for (const StrokeStamp& s : before) known.emplace(s.hash, s.area);
  std::vector<StrokeStamp> out;
  out.reserve(strokes.size());
  // Pairs by index and stops at the shorter list, so a stroke without a hash gets no stamp.
  for (size_t i = 0; i < strokes.size() && i < hashes.size(); ++i) {
    const auto it = known.find(hashes[i]);
    out.push_back(
        {hashes[i], it != known.end() ? it->second : stroke_paint_area(strokes[i], limit)});
  }
  return out;
}

std::optional<PixelRect> stroke_damage(const std::vector<StrokeStamp>& before,
                                       const std::vector<StrokeStamp>& after) {
  std::unordered_set<uint64_t> in_before, in_after;
  in_before.reserve(before.size());
  in_after.reserve(after.size());
  for (const StrokeStamp& s : before) in_before.insert(s.hash);
  for (const StrokeStamp& s : after) in_after.insert(s.hash);
  PixelRect damage;
  std::vector<uint64_t> kept_before, kept_after;
  for (const StrokeStamp& s : before) {
    if (in_after.contains(s.hash)) {
      kept_before.push_back(s.hash);
    } else {
      // A stroke whose hash changed counts as gone and come: its old area joins here, its new one
      // in the loop below.
      damage = unite(damage, s.area);
    }
  }
  for (const StrokeStamp& s : after) {
    if (in_before.contains(s.hash)) {
      kept_after.push_back(s.hash);
    } else {
      damage = unite(damage, s.area);
    }
  }
  // Going from A, B, C to C, A, D compares A, C with C, A and gives no area. Repeated hashes are
  // listed once per copy, so going from one copy to two also ends here.
  if (kept_before != kept_after) return std::nullopt;
  return damage;
}

}  // namespace morv
