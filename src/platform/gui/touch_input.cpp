/*
 * Turns wheel steps and finger motion into a frame's scroll and zoom. Finger events gather in
 * scroll_ and zoom_ until take_into hands them over and resets them, so each motion counts once;
 * scrolls add up, zoom factors multiply.
 */
#include "platform/gui/touch_input.hpp"

#include <cmath>

namespace morv {
namespace {

struct Spread {
  Vec2 centroid;
  float radius = 0.0f;  // mean distance from the centroid
};

Spread measure(const std::map<std::pair<int64_t, int64_t>, Vec2>& fingers) {
  Spread s;
  if (fingers.empty()) return s;
  const float n = static_cast<float>(fingers.size());
  for (const auto& [id, p] : fingers) s.centroid = s.centroid + p * (1.0f / n);
  for (const auto& [id, p] : fingers) {
    s.radius += std::hypot(p.x - s.centroid.x, p.y - s.centroid.y) / n;
  }
  return s;
}

}  // namespace

void add_wheel(FrameInput& input, float steps_x, float steps_y, bool ctrl) {
  if (ctrl) {
    input.zoom_factor *= std::exp(kWheelZoomPerStep * steps_y);
    return;
  }
  input.scroll_delta = input.scroll_delta + Vec2{-steps_x, steps_y} * kWheelStepPoints;
}

// A device sending only 1.0 gives none; after one 0.4 it is remembered, and its later 1.0 counts.
std::optional<float> TouchForceFilter::force(int64_t device, float pressure) {
  if (pressure > 0.0f && pressure < 1.0f) real_devices_.insert(device);
  if (!real_devices_.contains(device)) return std::nullopt;
  return pressure;
}

void TouchGestures::finger_down(int64_t device, int64_t finger, Vec2 pos) {
  fingers_[{device, finger}] = pos;
}

void TouchGestures::finger_motion(int64_t device, int64_t finger, Vec2 pos) {
  const auto it = fingers_.find({device, finger});
  if (it == fingers_.end()) return;
  // A lone finger only updates its position, so a second one landing starts from the current
  // place.
  if (fingers_.size() < 2) {
    it->second = pos;
    return;
  }
  const Spread before = measure(fingers_);
  it->second = pos;
  const Spread after = measure(fingers_);
  scroll_ = scroll_ + (after.centroid - before.centroid);
  // Fingers on one point have radius 0, which would divide by zero or collapse the zoom. From 100
  // to 110 the factor is 1.1.
  if (before.radius > 0.0f && after.radius > 0.0f) zoom_ *= after.radius / before.radius;
}

void TouchGestures::finger_up(int64_t device, int64_t finger) { fingers_.erase({device, finger}); }

void TouchGestures::take_into(FrameInput& input) {
  input.scroll_delta = input.scroll_delta + scroll_;
  input.zoom_factor *= zoom_;
  scroll_ = {};
  zoom_ = 1.0f;
}

}  // namespace morv
