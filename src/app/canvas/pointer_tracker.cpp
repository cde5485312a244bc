#include "app/canvas/pointer_tracker.hpp"

#include <cmath>

namespace morv {
namespace {

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

CanvasResponse PointerTracker::update(const PointerSample& s) {
  CanvasResponse r;
  r.hovered = s.hovered && s.pos.has_value();
  if (r.hovered) r.hover_pos = s.pos;
  const Vec2 pos = s.pos.value_or(last_pos_.value_or(Vec2{}));

  const std::array<bool, 3> was_down = prev_down_;
  prev_down_ = s.down;
  if (!press_ && s.hovered && s.pos) {
    // A press belongs to the canvas only when it begins over it (a button
    // pressed elsewhere and dragged in does not count); the first button wins.
    for (int b = 0; b < 3; ++b) {
      const auto i = static_cast<size_t>(b);
      if (!s.down[i] || was_down[i]) continue;
      press_ = Press{b, *s.pos, b == 0 ? s.primary_click_count : uint16_t{1}, s.time, s.touch};
      last_origin_ = *s.pos;
      last_pos_ = *s.pos;
      break;
    }
  }
  r.press_origin = last_origin_;
  if (!press_) {
    if (s.pos) last_pos_ = s.pos;
    return r;
  }

  Press& p = *press_;
  const bool held = s.down[static_cast<size_t>(p.button)];
  const Vec2 delta = pos - last_pos_.value_or(pos);
  last_pos_ = pos;
  r.interact_pos = pos;
  if (held) {
    r.pointer_down = true;
    if (!p.dragging && distance(pos, p.origin) >= kDragThreshold) {
      p.dragging = true;
      r.drag_started = true;
      // The movement since the press, so a drag loses nothing to the threshold.
      r.drag_delta = pos - p.origin;
    } else if (p.dragging) {
      r.drag_delta = delta;
    }
    r.dragged = p.dragging;
    if (p.touch && !p.dragging && !p.long_touch_sent &&
        s.time - p.start_time >= kLongTouchSeconds) {
      p.long_touch_sent = true;
      r.long_touched = true;
    }
    return r;
  }

  // The release frame.
  if (p.dragging) {
    r.drag_stopped = true;
  } else if (!p.long_touch_sent) {
    if (p.button == 0) {
      r.clicked = true;
      r.double_clicked = p.click_count == 2;
    } else if (p.button == 1) {
      r.secondary_clicked = true;
    }
  }
  press_.reset();
  return r;
}

}  // namespace morv
