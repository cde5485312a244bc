// The keyboard commands of a frame. Undo and redo come first and do not care
// about the keyboard focus: Ctrl/⌘ + Z undoes in the document even while a
// text field is focused.
#include "app/app.hpp"
#include "app/frame_stages.hpp"

namespace morv {

void handle_shortcuts(App& app, const FrameInput& input) {
  const KeyInput& keys = input.keys;
  if ((keys.ctrl || keys.command) && keys.pressed(Key::Z)) {
    if (keys.shift) {
      app.redo();
    } else {
      app.undo();
    }
  }
}

}  // namespace morv
