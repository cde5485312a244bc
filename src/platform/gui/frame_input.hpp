// What the window delivered for one frame, as plain data: handlers and tests
// read this instead of the window system or the toolkit.
#pragma once

#include <string>
#include <vector>

#include "keybindings.hpp"

namespace morv {

struct FrameInput {
  KeyInput keys;
  std::vector<std::string> dropped_files;        // paths, in drop order
  bool pointer_down[3] = {false, false, false};  // left, right, middle held
  bool any_pointer_down() const { return pointer_down[0] || pointer_down[1] || pointer_down[2]; }
  float pixels_per_point = 1.0f;  // drawable pixels per window point
  double time = 0.0;              // input clock, seconds
};

}  // namespace morv
