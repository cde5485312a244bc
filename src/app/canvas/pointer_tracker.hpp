// Turns per-frame pointer samples of the canvas into its CanvasResponse. The
// toolkit's own button reports a release after a drag as a click and knows
// hover a frame late; this state machine decides the signals itself, so the
// tool handlers get one consistent reading and tests need no window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/canvas/canvas_response.hpp"
#include "model/types.hpp"

namespace morv {

// What the window reported for the canvas in one frame.
struct PointerSample {
  std::optional<Vec2> pos;           // screen points; none when the pointer is away
  std::array<bool, 3> down{};        // primary, secondary, middle held
  bool hovered = false;              // over the canvas, no window covering it there
  uint16_t primary_click_count = 0;  // the toolkit's count for a primary press this frame
  bool touch = false;                // the pointer is a finger on a touch screen
  double time = 0.0;                 // input clock, seconds
};

class PointerTracker {
 public:
  // Movement from the press point (screen points) that makes a press a drag.
  static constexpr float kDragThreshold = 6.0f;
  // A finger held this long without becoming a drag is a long touch.
  static constexpr double kLongTouchSeconds = 0.5;

  CanvasResponse update(const PointerSample& sample);

  // A drag is in progress: its next frame reports dragged or drag_stopped.
  bool dragging() const { return press_ && press_->dragging; }
  // Forgets the press in progress: the rest of it (moves, release) reports
  // nothing, and the next press begins only once every held button was let go
  // of and pressed again. For a gesture ended by something else than its
  // release, whose remaining frames must not start another one.
  void end_press() { press_.reset(); }

 private:
  struct Press {
    int button = 0;  // 0 primary, 1 secondary, 2 middle
    Vec2 origin;
    uint16_t click_count = 0;
    double start_time = 0.0;
    bool touch = false;
    bool dragging = false;
    bool long_touch_sent = false;
  };
  std::optional<Press> press_;
  std::array<bool, 3> prev_down_{};
  std::optional<Vec2> last_pos_;
  std::optional<Vec2> last_origin_;
};

}  // namespace morv
