// The frame's modifier state as the shortcuts read it. A whole chord can come
// and go between two frames (Ctrl down, Z down, Z up, Ctrl up: synthetic
// input, remote desktops, key macros); the state at the end of the frame's
// events would then have lost the Ctrl that the Z was pressed with.
#pragma once

#include "prefs/keybindings.hpp"

namespace morv {

struct ModifierState {
  bool ctrl = false;
  bool command = false;  // ⌘ / Super
  bool alt = false;
  bool shift = false;
};

// Collects the modifiers held at each key press of one frame.
class FrameModifiers {
 public:
  void key_pressed(ModifierState held);
  // Sets the frame's modifiers in `keys`: held at the end of the frame's
  // events or at one of its key presses. Starts the next frame.
  void take_into(KeyInput& keys, ModifierState at_end);

 private:
  ModifierState at_presses_;
};

}  // namespace morv
