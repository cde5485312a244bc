/*
 * Builds shared pixel buffers and compares them by content, ignoring the generation.
 */
#include "model/image.hpp"

#include "model/generation.hpp"

namespace morv {

SharedPixels make_pixels(uint32_t width, uint32_t height, std::vector<uint8_t> bytes) {
  auto buffer = std::make_shared<PixelBuffer>();
  buffer->width = width;
  buffer->height = height;
  buffer->bytes = std::move(bytes);
  buffer->generation = next_generation();
  return buffer;
}

bool same_pixels(const SharedPixels& a, const SharedPixels& b) {
  // Settles two nulls and copies sharing one buffer without comparing bytes.
  if (a == b) return true;
  if (!a || !b) return false;
  return a->content_equals(*b);
}

}  // namespace morv
