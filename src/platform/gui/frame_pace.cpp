/*
 * Works out the window loop's next wait from its pacing state.
 */
#include "platform/gui/frame_pace.hpp"

#include <algorithm>

namespace morv::platform {

double frame_wait(const FramePace& pace) {
  if (pace.frames_due > 0) return 0.0;
  const double requested = std::max(pace.repaint_in, 0.0);
  if (!pace.progress_only) return requested;
  // 0.03 s after a frame began, a due repaint waits 0.07 s.
  return std::max(requested, kProgressFrameSeconds - pace.since_frame_start);
}

}  // namespace morv::platform
