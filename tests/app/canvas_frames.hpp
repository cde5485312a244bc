// Canvas responses and frame inputs of single frames, for the routing and
// stroke-capture tests. Screen points; the input clock in seconds.
#pragma once

#include <optional>
#include <vector>

#include "app/canvas/canvas_response.hpp"
#include "platform/gui/frame_input.hpp"

namespace morv::test {

// Sets press_origin to the pointer; a test of a drag recognised late overwrites it with the
// earlier point.
inline CanvasResponse press_frame(Vec2 screen) {
  CanvasResponse r;
  r.hovered = r.drag_started = r.dragged = r.pointer_down = true;
  r.interact_pos = r.hover_pos = r.press_origin = screen;
  return r;
}

// Continues a drag begun by press_frame: drag_started is not set, and delta is zero unless given.
inline CanvasResponse drag_frame(Vec2 screen, Vec2 delta = {}) {
  CanvasResponse r;
  r.hovered = r.dragged = r.pointer_down = true;
  r.interact_pos = r.hover_pos = screen;
  r.drag_delta = delta;
  return r;
}

// Ends the drag through drag_stopped; dragged and pointer_down are left unset.
inline CanvasResponse release_frame(Vec2 screen) {
  CanvasResponse r;
  r.hovered = r.drag_stopped = true;
  r.interact_pos = r.hover_pos = screen;
  return r;
}

// A double click also has clicked set, so both flags arrive in one frame.
inline CanvasResponse click_frame(Vec2 screen, bool double_click = false) {
  CanvasResponse r;
  r.hovered = r.clicked = true;
  r.double_clicked = double_click;
  r.interact_pos = r.hover_pos = screen;
  return r;
}

// Leaves interact_pos unset, since no button is involved.
inline CanvasResponse hover_frame(Vec2 screen) {
  CanvasResponse r;
  r.hovered = true;
  r.hover_pos = screen;
  return r;
}

inline FrameInput input_at(double time, std::vector<float> touch_forces = {}) {
  FrameInput input;
  input.time = time;
  input.touch_forces = std::move(touch_forces);
  return input;
}

}  // namespace morv::test
