/*
 * Judges a pair of dimensions and, on refusal, builds the text that explains it. Both checks test
 * in the same order, emptiness, then sides, then area, and share the helpers for the first two
 * refusals; they differ in their limits.
 */
#include "model/image_size.hpp"

#include <string>

#include "base/i18n.hpp"

namespace morv {
namespace {

std::string size_text(uint64_t width, uint64_t height) {
  // U+00D7 between the two sides, as the user reads it elsewhere.
  return std::to_string(width) + "\u00d7" + std::to_string(height);
}

Error empty_dimensions() { return Error{std::string(tr("dimensions vides", "empty dimensions"))}; }

Error too_wide(uint64_t width, uint64_t height, uint64_t max_side) {
  return Error{std::string(tr("dimensions trop grandes", "dimensions too large")) + " (" +
               size_text(width, height) + ", max " + std::to_string(max_side) + "px)"};
}

}  // namespace

Status check_image_size(uint32_t width, uint32_t height) {
  // Emptiness first: (16385, 0) is an empty image, not an oversized one.
  if (width == 0 || height == 0) return empty_dimensions();
  if (width > kMaxImageSide || height > kMaxImageSide) {
    return too_wide(width, height, kMaxImageSide);
  }
  // The side test alone would accept 16384 × 16384; its 268,435,456 pixels are refused here and
  // reported as 268 Mpx.
  const uint64_t pixels = uint64_t{width} * height;
  if (pixels > kMaxImagePixels) {
    return Error{std::string(tr("image trop grande", "image too large")) + " (" +
                 size_text(width, height) + " = " + std::to_string(pixels / 1'000'000) +
                 " Mpx, max " + std::to_string(kMaxImagePixels / 1'000'000) + " Mpx)"};
  }
  return Status::success();
}

Status check_embedded_pixels_size(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return empty_dimensions();
  // The sides arrive as 64-bit values, so they must be bounded before they are multiplied: the
  // product of two huge sides could wrap to a small number and pass.
  if (width > kMaxEmbeddedSide || height > kMaxEmbeddedSide) {
    return too_wide(width, height, kMaxEmbeddedSide);
  }
  // Both sides are at most 49152 here, so the product fits easily.
  if (width * height > kMaxEmbeddedPixels) {
    // The area limit is shown as a square, yet a 49152 × 5000 strip passes, with 245,760,000
    // pixels against 285,474,816.
    return Error{std::string(tr("image trop grande", "image too large")) + " (" +
                 size_text(width, height) + ", max " +
                 size_text(kMaxEmbeddedSquareSide, kMaxEmbeddedSquareSide) + ")"};
  }
  return Status::success();
}

}  // namespace morv
