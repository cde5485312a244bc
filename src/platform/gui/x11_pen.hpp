// The pen pressure of a drawing tablet on X11, read on a connection of the
// editor's own beside SDL's. SDL selects its XInput2 events on its connection
// and handles their cookies itself; the X server delivers XInput2 events to
// each client that selects them, so a second connection that selects only
// the pens' events on the editor's window hears them without taking anything
// from SDL, whose selections stay untouched.
#pragma once

#include <memory>
#include <vector>

struct SDL_Window;

namespace morv {

class X11PenInput {
 public:
  // Opens the connection when `window` is an X11 window and the server has
  // XInput2, and selects there the motion and button events of every pen
  // (and the device list's changes, so that a tablet plugged in later
  // counts); none on Wayland or without XInput2. Without a pen the
  // connection hears nothing.
  static std::unique_ptr<X11PenInput> open(SDL_Window* window);
  ~X11PenInput();
  X11PenInput(const X11PenInput&) = delete;
  X11PenInput& operator=(const X11PenInput&) = delete;

  // Reads, without blocking, what the server sent since the last call and
  // appends this frame's pen forces (0..1) to `forces`.
  void drain_into(std::vector<float>& forces);
  // The window lost the focus: a release may never arrive.
  void reset();

 private:
  struct Connection;
  explicit X11PenInput(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace morv
