// When the window loop draws its next frame: the rule that keeps a long
// job's progress frames from taking the cores the job needs.
#pragma once

#include <limits>

namespace morv::platform {

// Without a GPU every frame is drawn on the processor: while only a long
// job's progress moves, frames begin at most this often (ten a second).
inline constexpr double kProgressFrameSeconds = 0.1;

struct FramePace {
  // Frames still owed to input taken (the toolkit settles a frame late).
  int frames_due = 0;
  // Until the earliest repaint request; zero or less when one is due.
  double repaint_in = std::numeric_limits<double>::infinity();
  // The last frame had nothing moving but a long job's progress.
  bool progress_only = false;
  double since_frame_start = std::numeric_limits<double>::infinity();
};

// Seconds to wait before the next frame, input cutting any wait short:
// zero draws now, infinity waits for input alone. Owed frames are drawn at
// once, paced or not.
double frame_wait(const FramePace& pace);

}  // namespace morv::platform
