/*
 * Gathers modifiers with OR at key presses, then merges them with those held at the end.
 */
#include "platform/gui/key_modifiers.hpp"

namespace morv {

void FrameModifiers::key_pressed(ModifierState held) {
  at_presses_.ctrl = at_presses_.ctrl || held.ctrl;
  at_presses_.command = at_presses_.command || held.command;
  at_presses_.alt = at_presses_.alt || held.alt;
  at_presses_.shift = at_presses_.shift || held.shift;
}

void FrameModifiers::take_into(KeyInput& keys, ModifierState at_end) {
  keys.ctrl = at_end.ctrl || at_presses_.ctrl;
  keys.command = at_end.command || at_presses_.command;
  keys.alt = at_end.alt || at_presses_.alt;
  keys.shift = at_end.shift || at_presses_.shift;
  // Without this reset, one Ctrl press would mark the shortcuts of later frames too.
  at_presses_ = {};
}

}  // namespace morv
