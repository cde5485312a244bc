// What the window delivered for one frame, as plain data: handlers and tests
// read this instead of the window system or the toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prefs/keybindings.hpp"
#include "model/types.hpp"
#include "editing/capture_fill.hpp"

namespace morv {

// The frames the window runs after one woken by input, that one included,
// whatever they show: the toolkit settles hover and active state a frame
// late.
inline constexpr int kFramesAfterInput = 3;

struct FrameInput {
  KeyInput keys;
  std::vector<std::string> dropped_files;        // paths, in drop order
  bool pointer_down[3] = {false, false, false};  // left, right, middle held
  bool any_pointer_down() const { return pointer_down[0] || pointer_down[1] || pointer_down[2]; }
  float pixels_per_point = 1.0f;  // drawable pixels per window point
  double time = 0.0;              // input clock, seconds
  double last_input_time = 0.0;   // input clock at the latest frame woken by input
  bool space_down = false;        // the Space key is among the keys held
  // Forces (0..1) of this frame's touch events that carry a real one, in event
  // order; a device whose touches all report 1.0 carries none.
  std::vector<float> touch_forces;
  Vec2 scroll_delta;           // screen points: wheel and two-finger scroll
  float zoom_factor = 1.0f;    // Ctrl + wheel or pinch; 1 when there is none
  bool touch_pointer = false;  // the pointer's button events come from a finger
  // The window lost the keyboard focus since the previous frame: a held
  // button or key may be let go of where the editor never hears of it.
  bool focus_lost = false;
  // The picture of the previous frame, when that frame asked for one; a frame
  // carrying it runs even without other input.
  std::optional<ScreenCapture> screenshot;
};

// The pointer shape a frame asks for; none leaves the arrow.
enum class PointerCursor : uint8_t { Arrow, Grabbing };

// What a frame asks of the window after it is drawn.
struct FrameOutput {
  std::optional<PointerCursor> cursor;
  // A picture of the window's back buffer is wanted in a later frame
  // (bucket fill and cutout read the screen).
  bool screenshot_wanted = false;
  // System font families to load into the interface's font atlas before the
  // next frame (the atlas may change only between frames).
  std::vector<std::string> ui_families_wanted;
  // The app ends the run as a window close would (after its own question
  // about the close was answered).
  bool close_wanted = false;
};

}  // namespace morv
