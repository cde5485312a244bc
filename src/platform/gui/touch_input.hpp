// The window's wheel, finger and pressure events turned into the frame's
// gesture values, as plain state machines the runner feeds (and tests feed
// with event sequences).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "model/types.hpp"
#include "platform/gui/frame_input.hpp"

namespace morv {

// Screen points one wheel step scrolls, and the zoom exponent of one step
// with Ctrl held (exp(0.2) ≈ ×1.22).
inline constexpr float kWheelStepPoints = 50.0f;
inline constexpr float kWheelZoomPerStep = 0.2f;

// A wheel event (precise steps; positive y away from the user, positive x to
// the right) into the frame: with Ctrl a zoom factor exp(k · y), otherwise a
// scroll that moves the content with the wheel.
void add_wheel(FrameInput& input, float steps_x, float steps_y, bool ctrl);

// Some touch screens report every finger with pressure 1.0, which is no
// force at all. A device's pressures count only once it has reported one
// strictly between 0 and 1.
class TouchForceFilter {
 public:
  // The force to report for a finger event of `device`, or none.
  std::optional<float> force(int64_t device, float pressure);

 private:
  std::set<int64_t> real_devices_;
};

// Two or more fingers on a touch screen: the ratio of their spread from one
// event to the next is a zoom factor, the motion of their centroid a scroll.
// Positions are screen points.
class TouchGestures {
 public:
  void finger_down(int64_t device, int64_t finger, Vec2 pos);
  void finger_motion(int64_t device, int64_t finger, Vec2 pos);
  void finger_up(int64_t device, int64_t finger);
  // A pinch is in progress: the emulated mouse of the touch screen must not
  // reach the interface, or a pinch would draw.
  bool pinching() const { return fingers_.size() >= 2; }
  // Adds what the fingers did since the last call to the frame.
  void take_into(FrameInput& input);

 private:
  std::map<std::pair<int64_t, int64_t>, Vec2> fingers_;
  Vec2 scroll_;
  float zoom_ = 1.0f;
};

}  // namespace morv
