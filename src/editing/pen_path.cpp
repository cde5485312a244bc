/*
 * Turns the cubic segments between neighbouring anchors into one polyline. Each segment
 * contributes its start but not its end, so a joint appears once and the path's last point has to
 * be added separately.
 */
#include "editing/pen_path.hpp"

#include <algorithm>
#include <cmath>

#include "base/num.hpp"

namespace morv {
namespace {

void sample_segment(const Anchor& a, const Anchor& b, std::vector<Vec2>& out) {
  const Vec2 p0 = a.pos, p1 = a.h_out, p2 = b.h_in, p3 = b.pos;
  const Vec2 d = p3 - p0;
  // nan_max turns a NaN chord into the minimum sample count.
  const float chord = nan_max(std::sqrt(d.x * d.x + d.y * d.y), 1.0f);
  // A 100 px chord gives 25 steps and 640 px reaches the cap; the floor of 2 keeps a mid-curve
  // point even when both anchors coincide.
  const int m = std::clamp(ceil_to<int>(chord / 4.0f), 2, 160);
  for (int k = 0; k < m; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(m);
    const float u = 1.0f - t;
    const float c0 = u * u * u, c1 = 3.0f * u * u * t, c2 = 3.0f * u * t * t, c3 = t * t * t;
    out.push_back({c0 * p0.x + c1 * p1.x + c2 * p2.x + c3 * p3.x,
                   c0 * p0.y + c1 * p1.y + c2 * p2.y + c3 * p3.y});
  }
}

}  // namespace

std::vector<Vec2> flatten_pen_path(const std::vector<Anchor>& anchors, bool closed) {
  const size_t n = anchors.size();
  if (n == 0) return {};
  if (n == 1) return {anchors[0].pos};
  std::vector<Vec2> out;
  for (size_t i = 0; i + 1 < n; ++i) sample_segment(anchors[i], anchors[i + 1], out);
  if (closed) sample_segment(anchors[n - 1], anchors[0], out);
  out.push_back(closed ? anchors[0].pos : anchors[n - 1].pos);
  return out;
}

}  // namespace morv
