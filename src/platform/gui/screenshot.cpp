/*
 * Reads the back buffer into an RGBA capture, then flips it in place, because OpenGL returns the
 * bottom row first.
 */
#include "platform/gui/screenshot.hpp"

#include <SDL_opengl.h>

#include <algorithm>

namespace morv::platform {

void finish_read_back(ScreenCapture& capture) {
  const size_t stride = size_t{capture.width} * 4;
  // A buffer too short for its stated size is left untouched, as the swaps would run past its end.
  if (capture.rgba.size() < stride * capture.height) return;
  // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
  for (uint32_t y = 0; y < capture.height / 2; ++y) {
    std::swap_ranges(
        capture.rgba.begin() + static_cast<ptrdiff_t>(y * stride),
        capture.rgba.begin() + static_cast<ptrdiff_t>((y + 1) * stride),
        capture.rgba.begin() + static_cast<ptrdiff_t>((capture.height - 1 - y) * stride));
  }
  for (size_t i = 3; i < capture.rgba.size(); i += 4) capture.rgba[i] = 255;
}

std::optional<ScreenCapture> read_back_buffer(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  ScreenCapture capture;
  capture.width = static_cast<uint32_t>(width);
  capture.height = static_cast<uint32_t>(height);
  capture.rgba.resize(size_t{capture.width} * capture.height * 4);
  // The default framebuffer's samples are resolved by the read itself.
  glReadBuffer(GL_BACK);
  // Rows must be packed without padding to match the stride of width * 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, capture.rgba.data());
  finish_read_back(capture);
  return capture;
}

}  // namespace morv::platform
