// What the canvas reports for one frame of pointer input: the signals of its
// one interactive area, as plain values, so that tool handlers are tested
// without a window. Positions are screen points.
#pragma once

#include <optional>

#include "model/types.hpp"

namespace morv {

struct CanvasResponse {
  bool hovered = false;         // over the canvas, no window or popup covering it
  bool clicked = false;         // primary click (press and release within the drag threshold)
  bool double_clicked = false;  // a click whose click count is 2 (also reported as clicked)
  bool long_touched = false;
  bool secondary_clicked = false;
  bool drag_started = false;         // first drag frame: reported together with dragged
  bool dragged = false;              // a drag begun on the canvas, with any button, goes on
  bool drag_stopped = false;         // the release frame of a drag; dragged is false then
  bool pointer_down = false;         // a button pressed on the canvas is still held
  std::optional<Vec2> interact_pos;  // while pressed on, dragging on or clicking the canvas
  std::optional<Vec2> hover_pos;     // while hovering the canvas
  std::optional<Vec2> press_origin;  // where the current or last press began
  Vec2 drag_delta;                   // pointer movement of this frame while dragging
};

}  // namespace morv
