// Which of the window's queued events one frame takes in, and key events
// handed to the toolkit with the modifiers of their own moment.
#pragma once

#include <SDL.h>

namespace morv::platform {

// The toolkit reads keys and pointer buttons as states, once a frame: two
// presses, or a press and its release, taken in by one slow frame would show
// as one press or none. So each key and button event comes in a frame of its
// own, after the events queued before it; a key's typed text, which follows
// it in the queue, comes in the same frame. Other events (moves, text, the
// repeats of a held key, window events) join whichever frame reads them.
class EventBatch {
 public:
  // Whether the event belongs to this frame's batch; one that does not waits
  // for the next frame.
  bool admits(const SDL_Event& e) const;
  // Notes an admitted event; false when the frame takes no event after it.
  bool take(const SDL_Event& e);
  // The frame has run: the next events start a new batch.
  void next_frame() { has_pointer_ = has_key_ = false; }

 private:
  bool has_pointer_ = false;  // a move or a button event was taken
  bool has_key_ = false;      // a key press or release was taken
};

// A key press or release into the toolkit, with the modifiers held when it
// happened: the window system's current state is that of the end of the
// queue, where a whole Ctrl+A may already be over.
void key_into_toolkit(const SDL_KeyboardEvent& key);

}  // namespace morv::platform
