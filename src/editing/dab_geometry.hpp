// The geometry shared by every round dab: the visited box, the distance of a
// pixel centre and the linear fall-off from the inner radius to the rim.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "model/types.hpp"
#include "base/num.hpp"

namespace morv {

struct RoundDab {
  float x = 0.0f;
  float y = 0.0f;
  float r = 0.0f;
  float inner = 0.0f;
  // Visited box, inclusive; 64-bit so that a box touching the int32 limits
  // still ends its loops.
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;

  // Absent when the dab changes nothing: a radius that is not above 0, or a
  // centre that is not finite (its pixel positions would be meaningless).
  static std::optional<RoundDab> make(Vec2 centre, float radius, float hardness) {
    if (!(radius > 0.0f) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
      return std::nullopt;
    }
    RoundDab dab;
    dab.x = centre.x;
    dab.y = centre.y;
    dab.r = radius;
    // A NaN hardness counts as 0, the softest tip.
    dab.inner = std::clamp(nan_max(hardness, 0.0f), 0.0f, 1.0f) * radius;
    dab.x0 = floor_to<int32_t>(centre.x - radius);
    dab.x1 = ceil_to<int32_t>(centre.x + radius);
    dab.y0 = floor_to<int32_t>(centre.y - radius);
    dab.y1 = ceil_to<int32_t>(centre.y + radius);
    return dab;
  }

  // Distance from the centre of pixel (px, py) to the dab centre.
  float distance(int64_t px, int64_t py) const {
    const float dx = static_cast<float>(px) + 0.5f - x;
    const float dy = static_cast<float>(py) + 0.5f - y;
    return std::sqrt(dx * dx + dy * dy);
  }

  // Coverage at distance d ≤ r.
  float falloff(float d) const {
    if (d <= inner || r <= inner) return 1.0f;
    return 1.0f - (d - inner) / (r - inner);
  }
};

}  // namespace morv
