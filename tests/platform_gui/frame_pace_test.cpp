// The window loop's pacing: input's frames at once, a request when it is
// due, and progress-only frames no closer than a tenth of a second.
#include "platform/gui/frame_pace.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace morv::platform {
namespace {

TEST(FramePace, ProgressFramesAreSpacedAndNothingElseIs) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    FramePace pace;
    double wait;
  };
  const Case cases[] = {
      {"a due request", {0, 0.0, false, 0.01}, 0.0},
      {"an overdue request", {0, -0.5, false, 0.01}, 0.0},
      {"a later request", {0, 0.25, false, 0.0}, 0.25},
      {"no request", {0, kNever, false, 0.0}, kNever},
      {"owed frames while paced", {2, kNever, true, 0.0}, 0.0},
      {"progress due too soon", {0, 0.0, true, 0.03}, 0.07},
      {"progress due in time", {0, -0.01, true, 0.12}, 0.0},
      {"progress requested after the spacing", {0, 0.3, true, 0.05}, 0.3},
      {"paced without a request", {0, kNever, true, 0.0}, kNever},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(frame_wait(c.pace), c.wait);
  }
}

}  // namespace
}  // namespace morv::platform
