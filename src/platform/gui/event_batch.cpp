#include "platform/gui/event_batch.hpp"

#include "imgui.h"

namespace morv::platform {
namespace {

bool is_key_event(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

// The repeats of a key held down change no state of the toolkit's (it times
// its own repeats from the press): a frame each would only put the release
// further behind.
bool is_repeat(const SDL_Event& e) { return e.type == SDL_KEYDOWN && e.key.repeat != 0; }

// Left, right and middle: the buttons the toolkit keeps states for.
bool is_button_event(const SDL_Event& e) {
  if (e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) return false;
  return e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT ||
         e.button.button == SDL_BUTTON_MIDDLE;
}

}  // namespace

bool EventBatch::admits(const SDL_Event& e) const {
  if (is_button_event(e)) return !has_pointer_ && !has_key_;
  if (is_key_event(e)) return !has_key_ || is_repeat(e);
  return true;
}

bool EventBatch::take(const SDL_Event& e) {
  if (is_button_event(e)) {
    has_pointer_ = true;
    return false;
  }
  if (e.type == SDL_MOUSEMOTION) has_pointer_ = true;
  if (is_key_event(e) && !is_repeat(e)) has_key_ = true;
  return true;
}

void key_into_toolkit(const SDL_KeyboardEvent& key) {
  ImGuiIO& io = ImGui::GetIO();
  const int code = key.keysym.scancode;
  if (code >= 0 && code < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[code] = key.type == SDL_KEYDOWN;
  const uint16_t mod = key.keysym.mod;
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  io.KeySuper = (mod & KMOD_GUI) != 0;
}

}  // namespace morv::platform
