// A borrowed view of straight RGBA8 pixels handed to the picture writers.
#pragma once

#include <cstdint>

namespace morv {

struct RgbaView {
  const uint8_t* pixels = nullptr;  // width × height × 4 bytes, rows top to bottom
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace morv
