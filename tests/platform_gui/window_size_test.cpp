// The window's size at start against the screen's usable area.
#include <gtest/gtest.h>

#include "platform/gui/sdl_runner.hpp"

namespace morv::platform {
namespace {

// Each axis is limited on its own: a usable area of 1366 by 728 keeps the asked width of 1100 but
// lowers the height from 760 to 728. An unknown area, or one of 0 by 0, sets no limit.
TEST(StartWindowSize, TheAskedSizeWhenItFitsElseTheUsableArea) {
  struct Case {
    const char* name;
    std::optional<WindowSize> usable;
    WindowSize expected;
  };
  const Case cases[] = {
      {"large screen", WindowSize{1920, 1040}, {1100, 760}},
      {"exactly the size", WindowSize{1100, 760}, {1100, 760}},
      {"short screen", WindowSize{1366, 728}, {1100, 728}},
      {"small screen", WindowSize{1024, 552}, {1024, 552}},
      {"unknown area", std::nullopt, {1100, 760}},
      {"nonsense area", WindowSize{0, 0}, {1100, 760}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(start_window_size({1100, 760}, c.usable), c.expected);
  }
}

}  // namespace
}  // namespace morv::platform
