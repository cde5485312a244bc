/*
 * Translates SDL key events into the editor's keys and gathers them frame by frame.
 * FrameKeys::take passes each event to the toolkit and records the presses, and take_into moves
 * them out once per frame together with the modifiers.
 */
#include "platform/gui/sdl_keys.hpp"

#include <utility>

#include "platform/gui/event_batch.hpp"

namespace morv::platform {
namespace {

ModifierState modifier_state(uint16_t mods) {
  // Each KMOD mask covers both the left and the right key. The values fill ModifierState by
  // position, so their order must follow its fields.
  return {(mods & KMOD_CTRL) != 0, (mods & KMOD_GUI) != 0, (mods & KMOD_ALT) != 0,
          (mods & KMOD_SHIFT) != 0};
}

}  // namespace

std::optional<Key> key_from_sdl(SDL_Keycode code) {
  // The ranges map by offset, SDLK_c becoming Key::A + 2, so the Key enumerators of each range
  // must stay consecutive and in SDL's order.
  if (code >= SDLK_a && code <= SDLK_z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  }
  if (code >= SDLK_0 && code <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  }
  // SDL's codes jump between F12 and F13, hence a second range.
  if (code >= SDLK_F13 && code <= SDLK_F24) {
    return static_cast<Key>(static_cast<int>(Key::F13) + (code - SDLK_F13));
  }
  switch (code) {
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_COPY:
      return Key::Copy;
    case SDLK_CUT:
      return Key::Cut;
    case SDLK_PASTE:
      return Key::Paste;
    case SDLK_COLON:
      return Key::Colon;
    case SDLK_COMMA:
      return Key::Comma;
    case SDLK_BACKSLASH:
      return Key::Backslash;
    case SDLK_SLASH:
      return Key::Slash;
    case '|':
      return Key::Pipe;
    case SDLK_QUESTION:
      return Key::Questionmark;
    case SDLK_LEFTBRACKET:
      return Key::OpenBracket;
    case SDLK_RIGHTBRACKET:
      return Key::CloseBracket;
    case SDLK_BACKQUOTE:
      return Key::Backtick;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_PERIOD:
      return Key::Period;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return Key::Plus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_SEMICOLON:
      return Key::Semicolon;
    case SDLK_QUOTE:
      return Key::Quote;
    default:
      return std::nullopt;
  }
}

void FrameKeys::take(const SDL_KeyboardEvent& key) {
  key_into_toolkit(key);
  mods_ = key.keysym.mod;
  // Releases stop here, after the toolkit has seen them and mods_ has been updated.
  if (key.type != SDL_KEYDOWN) return;
  // Noted before the key lookup, so a press without an editor key still counts for the modifiers.
  modifiers_.key_pressed(modifier_state(key.keysym.mod));
  if (const auto k = key_from_sdl(key.keysym.sym)) {
    presses_.push_back({*k, key.repeat != 0, (key.keysym.mod & KMOD_SHIFT) != 0});
  }
}

void FrameKeys::take_into(KeyInput& keys) {
  keys.presses = std::move(presses_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  presses_.clear();
  // mods_ is kept across frames, so a modifier held through a frame without key events is still
  // reported.
  modifiers_.take_into(keys, modifier_state(mods_));
}

}  // namespace morv::platform
