/*
 * Blurs 8-bit planes with box means whose cost per pixel does not grow with the radius, because
 * each pass slides a running sum instead of re-adding its window. The full blur chains a row pass
 * into a scratch plane and a column pass back out of it. Both passes need a non-zero size and
 * separate input and output, which the public functions ensure before calling them.
 */
#include "editing/mask_box_blur.hpp"

#include <algorithm>

namespace morv {
namespace {

bool plane_fits(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height) {
  // Widening before the multiplication keeps a 64-bit size_t product from wrapping at 32 bits.
  return plane.size() == size_t{width} * height;
}

// One box-blur pass along the rows: truncated means over a window that
// shrinks at the row ends, kept as a running sum.
void blur_rows(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint64_t r) {
  const uint64_t n = width;
  for (size_t row = 0; row < height; ++row, in += n, out += n) {
    uint64_t sum = 0;
    // Seeds the window of j = 0; n − 1 would wrap if n were 0.
    for (uint64_t k = 0; k <= std::min(n - 1, r); ++k) sum += in[k];
    for (uint64_t j = 0; j < n; ++j) {
      const uint64_t lo = j >= r ? j - r : 0;
      // With n = 5 and r = 1, j = 0 divides by 2 and j = 2 by 3.
      out[j] = static_cast<uint8_t>(sum / (std::min(n - 1, j + r) - lo + 1));
      // This sample's output is already written, so writing in place would subtract a blurred
      // value that was never added.
      if (j >= r) sum -= in[j - r];
      if (j + r + 1 < n) sum += in[j + r + 1];
    }
  }
}

// The same along the columns, kept row by row: one running sum per column.
void blur_columns(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint64_t r) {
  const uint64_t n = height;
  const size_t w = width;
  std::vector<uint64_t> sums(w, 0);
  for (uint64_t k = 0; k <= std::min(n - 1, r); ++k) {
    for (size_t x = 0; x < w; ++x) sums[x] += in[k * w + x];
  }
  for (uint64_t j = 0; j < n; ++j) {
    const uint64_t lo = j >= r ? j - r : 0;
    // The window height is the same across a row, so one divisor serves all columns.
    const uint64_t count = std::min(n - 1, j + r) - lo + 1;
    uint8_t* o = out + j * w;
    for (size_t x = 0; x < w; ++x) o[x] = static_cast<uint8_t>(sums[x] / count);
    if (j >= r) {
      const uint8_t* leaving = in + (j - r) * w;
      for (size_t x = 0; x < w; ++x) sums[x] -= leaving[x];
    }
    if (j + r + 1 < n) {
      const uint8_t* entering = in + (j + r + 1) * w;
      for (size_t x = 0; x < w; ++x) sums[x] += entering[x];
    }
  }
}

}  // namespace

std::vector<uint8_t> box_blur_mask(std::vector<uint8_t> plane, uint32_t width, uint32_t height,
                                   uint32_t r) {
  if (r == 0 || width == 0 || height == 0 || !plane_fits(plane, width, height)) return plane;
  std::vector<uint8_t> rows(plane.size());
  blur_rows(plane.data(), rows.data(), width, height, r);
  blur_columns(rows.data(), plane.data(), width, height, r);
  return plane;
}

std::vector<uint8_t> box_blur_mask_pass(const std::vector<uint8_t>& plane, uint32_t width,
                                        uint32_t height, uint32_t r, BlurDirection direction) {
  if (r == 0 || width == 0 || height == 0 || !plane_fits(plane, width, height)) return plane;
  std::vector<uint8_t> out(plane.size());
  if (direction == BlurDirection::AlongRows) {
    blur_rows(plane.data(), out.data(), width, height, r);
  } else {
    blur_columns(plane.data(), out.data(), width, height, r);
  }
  return out;
}

}  // namespace morv
