#include "render/thin_ribbon.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "jobs/cancel_point.hpp"

namespace morv {
namespace {

// Each segment is laid down as squares one pixel on a side, this far apart
// at most, each shared between the four pixels it overlaps by the area it
// has in each (the bilinear weights). Across a ribbon one pixel wide that
// share is the ribbon's own profile, so a straight ribbon gets its exact
// coverage but within a pixel of its ends; a quarter of a pixel apart, the
// squares of a slanted segment leave no visible ripple along it.
constexpr float kSubStep = 0.25f;

// A job looks at its cancel after this many sub-steps, a segment counting
// as one more: about a millisecond of work.
constexpr size_t kStepsBetweenCancelPoints = size_t{1} << 16;

struct Box {
  float left, top, right, bottom;
};

// The part [t0, t1] of the segment a + t·d (t in 0 … 1) inside the box;
// false when none.
bool clip_segment(Vec2 a, Vec2 d, const Box& box, float& t0, float& t1) {
  t0 = 0.0f;
  t1 = 1.0f;
  // Keeps the part where p·t ≤ q.
  const auto keep = [&](float p, float q) {
    if (p == 0.0f) return q >= 0.0f;
    const float r = q / p;
    if (p < 0.0f) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  return keep(-d.x, a.x - box.left) && keep(d.x, box.right - a.x) && keep(-d.y, a.y - box.top) &&
         keep(d.y, box.bottom - a.y);
}

bool finite(const RibbonSample& s) {
  return std::isfinite(s.pos.x) && std::isfinite(s.pos.y) && std::isfinite(s.half_width);
}

// The ribbon's area in each pixel of `area`, row by row.
class AreaSums {
 public:
  explicit AreaSums(PixelRect area)
      : area_(area),
        width_(static_cast<size_t>(area.width())),
        sums_(width_ * static_cast<size_t>(area.height()), 0.0f) {}

  // A square of the ribbon centred at `centre` holding `amount` of area.
  void deposit(Vec2 centre, float amount) {
    const float fx = centre.x - 0.5f, fy = centre.y - 0.5f;
    const float left = std::floor(fx), top = std::floor(fy);
    const float wx[2] = {1.0f - (fx - left), fx - left};
    const float wy[2] = {1.0f - (fy - top), fy - top};
    const auto x0 = static_cast<int32_t>(left), y0 = static_cast<int32_t>(top);
    for (int32_t j = 0; j < 2; ++j) {
      const int32_t y = y0 + j;
      if (y < area_.y0 || y >= area_.y1) continue;
      float* row = sums_.data() + static_cast<size_t>(y - area_.y0) * width_;
      for (int32_t i = 0; i < 2; ++i) {
        const int32_t x = x0 + i;
        if (x < area_.x0 || x >= area_.x1) continue;
        row[x - area_.x0] += amount * wx[i] * wy[j];
      }
    }
  }

  CoverageMask mask() const {
    CoverageMask out;
    out.stride = (width_ + 3) & ~size_t{3};
    out.bytes.assign(out.stride * static_cast<size_t>(area_.height()), 0);
    for (size_t y = 0; y < static_cast<size_t>(area_.height()); ++y) {
      for (size_t x = 0; x < width_; ++x) {
        // Crossings add up where the union would not: the clamp keeps a
        // dense scribble solid, as the union shows it.
        const float covered = std::clamp(sums_[y * width_ + x], 0.0f, 1.0f);
        out.bytes[y * out.stride + x] = static_cast<uint8_t>(std::lround(covered * 255.0f));
      }
    }
    out.rect = area_;
    return out;
  }

 private:
  PixelRect area_;
  size_t width_;
  std::vector<float> sums_;
};

}  // namespace

bool thin_ribbon_applies(const Stroke& stroke) {
  if (stroke.fill || stroke.points.size() < kThinRibbonPoints) return false;
  // Written so that a NaN width, drawn at the floor, counts as thin.
  return std::none_of(stroke.points.begin(), stroke.points.end(),
                      [](const StrokePoint& p) { return p.width > 1.0f; });
}

CoverageMask thin_ribbon_coverage(std::span<const RibbonSample> samples, PixelRect limit,
                                  PixelRect clip) {
  const PixelRect area = intersect(clip, limit);
  if (area.empty() || samples.size() < 2) return {};
  AreaSums sums(area);
  // Squares reach the pixels whose centres lie within a pixel of theirs.
  // The squares of a segment are laid along its part over the image, never
  // over the clip, so that a pixel's sum is the same whatever the clip.
  const Box image{static_cast<float>(limit.x0) - 1.0f, static_cast<float>(limit.y0) - 1.0f,
                  static_cast<float>(limit.x1) + 1.0f, static_cast<float>(limit.y1) + 1.0f};
  size_t steps = 0, next_cancel_point = 0;
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    if (steps >= next_cancel_point) {
      cancel_point();
      next_cancel_point = steps + kStepsBetweenCancelPoints;
    }
    ++steps;
    const RibbonSample& a = samples[i];
    const RibbonSample& b = samples[i + 1];
    if (!finite(a) || !finite(b)) continue;
    // A segment that misses the clip adds nothing to the pixels computed.
    if (std::max(a.pos.x, b.pos.x) + 1.0f < static_cast<float>(area.x0) ||
        std::min(a.pos.x, b.pos.x) - 1.0f > static_cast<float>(area.x1) ||
        std::max(a.pos.y, b.pos.y) + 1.0f < static_cast<float>(area.y0) ||
        std::min(a.pos.y, b.pos.y) - 1.0f > static_cast<float>(area.y1)) {
      continue;
    }
    const Vec2 d = b.pos - a.pos;
    float t0 = 0.0f, t1 = 0.0f;
    if (!clip_segment(a.pos, d, image, t0, t1)) continue;
    const float length = std::sqrt(d.x * d.x + d.y * d.y) * (t1 - t0);
    if (!(length > 0.0f)) continue;
    const auto n = static_cast<size_t>(std::ceil(length / kSubStep));
    steps += n;
    const float dt = (t1 - t0) / static_cast<float>(n);
    const float piece = length / static_cast<float>(n);
    for (size_t k = 0; k < n; ++k) {
      const float t = t0 + dt * (static_cast<float>(k) + 0.5f);
      const float width = 2.0f * (a.half_width + (b.half_width - a.half_width) * t);
      sums.deposit(a.pos + d * t, piece * width);
    }
  }
  return sums.mask();
}

}  // namespace morv
