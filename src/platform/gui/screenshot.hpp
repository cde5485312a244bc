// The window's picture for the paint bucket and the cutout, read from the
// back buffer of the frame just drawn.
#pragma once

#include <optional>

#include "editing/capture_fill.hpp"

namespace morv::platform {

// Reads width × height physical pixels of the current back buffer (call it
// after drawing and before the swap): rows turned to top first, alpha set
// to 255 since the window shows no transparency. None for an empty size.
std::optional<ScreenCapture> read_back_buffer(int width, int height);

// Turns bottom-first rows top first and makes every pixel opaque.
void finish_read_back(ScreenCapture& capture);

}  // namespace morv::platform
