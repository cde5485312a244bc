#include "platform/gui/screenshot.hpp"

#include <gtest/gtest.h>

namespace morv::platform {
namespace {

TEST(Screenshot, RowsTopFirstAndOpaque) {
  // Three rows of one pixel, as GL gives them: the bottom row first.
  ScreenCapture cap{1, 3, {1, 1, 1, 0, 2, 2, 2, 7, 3, 3, 3, 200}};
  finish_read_back(cap);
  EXPECT_EQ(cap.rgba, (std::vector<uint8_t>{3, 3, 3, 255, 2, 2, 2, 255, 1, 1, 1, 255}));
}

}  // namespace
}  // namespace morv::platform
