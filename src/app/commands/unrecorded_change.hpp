// The one way to move the history's revision without recording an edit.
// The revision is what the canvas, the thumbnails, the autosave and the
// unsaved mark look at; an undo step is what the user can take back. Only a
// gesture under way needs the first without the second: what it leaves in the
// document is one step at its end, or nothing at all.
#pragma once

#include <cstdint>

#include "app/app.hpp"

namespace morv {

enum class WhyNoEdit : uint8_t {
  // A gesture shows its change as it goes (dabs, a dragged path, typed text,
  // a held slider); its one step is recorded when it ends.
  StepAtGestureEnd,
  // A gesture put back as it was, or its step taken away, before the user
  // could undo it: nothing is left to take back, yet the canvas must redraw.
  GestureWithdrawn,
};

inline void mark_revision_without_edit(App& app, [[maybe_unused]] WhyNoEdit why) {
  ++app.history.revision;
}

}  // namespace morv
