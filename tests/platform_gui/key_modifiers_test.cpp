#include "platform/gui/key_modifiers.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

// Ctrl down, Z down, Z up and Ctrl up between two frames still make Ctrl+Z;
// the frame after it has only what is held then.
TEST(FrameModifiers, AChordWithinOneFrameKeepsItsModifiers) {
  FrameModifiers modifiers;
  KeyInput keys;
  modifiers.key_pressed({.ctrl = true});                 // Ctrl itself
  modifiers.key_pressed({.ctrl = true, .shift = true});  // Z, with Shift as well
  modifiers.take_into(keys, {});
  EXPECT_TRUE(keys.ctrl && keys.shift);
  EXPECT_FALSE(keys.command || keys.alt);

  modifiers.take_into(keys, {.alt = true});
  EXPECT_FALSE(keys.ctrl || keys.shift || keys.command);
  EXPECT_TRUE(keys.alt) << "held at the end of the frame";

  modifiers.key_pressed({.command = true});
  modifiers.take_into(keys, {});
  EXPECT_TRUE(keys.command);
}

}  // namespace
}  // namespace morv
