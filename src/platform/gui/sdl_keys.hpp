// The window's key events as the editor reads them: SDL's key codes as the
// editor's keys, and one frame's presses with the modifiers held at them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "prefs/keybindings.hpp"
#include "platform/gui/key_modifiers.hpp"

namespace morv::platform {

// None for a key the editor has no name for.
std::optional<Key> key_from_sdl(SDL_Keycode code);

// The key events of one frame, in their order. Each is also handed to the
// toolkit with the modifiers of its own moment (key_into_toolkit).
class FrameKeys {
 public:
  void take(const SDL_KeyboardEvent& key);
  // The modifiers as of the last key event read: the window system's own
  // state already counts the events still queued for later frames.
  uint16_t mods() const { return mods_; }
  // The frame's presses (auto-repeats marked) and modifiers into `keys`;
  // the next frame starts without presses.
  void take_into(KeyInput& keys);

 private:
  std::vector<KeyPress> presses_;
  FrameModifiers modifiers_;
  uint16_t mods_ = KMOD_NONE;
};

}  // namespace morv::platform
