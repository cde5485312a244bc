/*
 * Turns a click on a screenshot into the document pixels to paint or the mask values to write. The
 * region comes first, since the seed, the crop and the crop indices are all relative to its
 * corner; the same region must therefore serve every step. A fill floods the crop and maps the
 * selection back through the document walk. A cutout grades each crop pixel by its distance from
 * the seed colour, can have that coverage sharpened in place, and then has it turned into mask
 * values.
 */
#include "editing/capture_fill.hpp"

#include <algorithm>
#include <cstring>

#include "editing/bucket.hpp"

namespace morv {
namespace {

// Rounded capture coordinate of a point value; negatives and NaN give 0.
uint32_t capture_coord(float v) {
  // Rounds into a signed 64-bit value so that a negative result is still visible to the test
  // below, and a huge one can be capped instead of wrapping.
  const int64_t r = round_to<int64_t>(v);
  return r < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(r, UINT32_MAX));
}

// The largest difference on one channel, the same measure the flood fill tests, so a pixel
// selected at some tolerance has a distance no greater than it.
uint8_t channel_distance(const uint8_t* p, const uint8_t* seed) {
  uint8_t d = 0;
  for (int ch = 0; ch < 4; ++ch) {
    d = std::max<uint8_t>(d, static_cast<uint8_t>(std::abs(int{p[ch]} - int{seed[ch]})));
  }
  return d;
}

uint8_t global_coverage(uint8_t d, uint8_t tolerance) {
  if (d <= tolerance) return 255;
  // The floor of 1 keeps the division defined at tolerance 0. With tolerance 20, distance 25 gives
  // 1 - 5/20 = 0.75, so 191, and distance 40 gives 0.
  const float t = std::max<float>(tolerance, 1.0f);
  const float k = std::clamp(1.0f - (static_cast<float>(d) - t) / t, 0.0f, 1.0f);
  return round_byte(255.0f * k);
}

}  // namespace

std::optional<CaptureRegion> capture_region(const CaptureView& v, uint32_t capture_width,
                                            uint32_t capture_height) {
  const float s = v.pixels_per_point;
  const float left = nan_max(v.canvas_min.x, v.box_min.x);
  const float top = nan_max(v.canvas_min.y, v.box_min.y);
  const float right = nan_min(v.canvas_max.x, v.box_max.x);
  const float bottom = nan_min(v.canvas_max.y, v.box_max.y);
  CaptureRegion r;
  r.x0 = capture_coord(s * left);
  r.y0 = capture_coord(s * top);
  // The size is rounded from the span, not from the two rounded edges, so the far edge may differ
  // by a pixel: at s = 1.5, points 1 to 2 give x0 = 2 and width 2. A span turned negative by
  // rectangles that don't meet becomes 0.
  r.width = capture_coord(s * (right - left));
  r.height = capture_coord(s * (bottom - top));
  // The corner is tested first because the unsigned subtraction would wrap for a region starting
  // beyond the capture.
  r.width = r.x0 >= capture_width ? 0 : std::min(r.width, capture_width - r.x0);
  r.height = r.y0 >= capture_height ? 0 : std::min(r.height, capture_height - r.y0);
  if (r.width == 0 || r.height == 0) return std::nullopt;
  return r;
}

std::optional<CaptureSeed> capture_seed(const CaptureView& v, const CaptureRegion& r, Vec2 point) {
  // Signed, so a click before the region goes negative and is refused: at s = 2 and x0 = 100, a
  // point at 49 gives -2, while one at 60 gives 10 + 10 = 20.
  const int64_t sx = round_to<int64_t>(v.pixels_per_point * point.x) - int64_t{r.x0};
  const int64_t sy = round_to<int64_t>(v.pixels_per_point * point.y) - int64_t{r.y0};
  if (sx < 0 || sy < 0 || sx >= int64_t{r.width} || sy >= int64_t{r.height}) return std::nullopt;
  return CaptureSeed{static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)};
}

std::vector<uint8_t> crop_capture(const ScreenCapture& capture, const CaptureRegion& r) {
  std::vector<uint8_t> crop(size_t{r.width} * r.height * 4);
  // On a mismatch the crop keeps its full size, all zero, so callers can still index it. The sums
  // are 64-bit, as x0 + width could wrap in 32.
  if (capture.rgba.size() < size_t{capture.width} * capture.height * 4 ||
      r.x0 + uint64_t{r.width} > capture.width || r.y0 + uint64_t{r.height} > capture.height) {
    return crop;
  }
  for (uint32_t y = 0; y < r.height; ++y) {
    std::memcpy(crop.data() + size_t{y} * r.width * 4,
                capture.rgba.data() + (size_t{r.y0 + y} * capture.width + r.x0) * 4,
                size_t{r.width} * 4);
  }
  return crop;
}

std::vector<DocPixel> fill_pixels(const CaptureView& view, const CaptureRegion& region,
                                  const std::vector<uint8_t>& crop, CaptureSeed seed) {
  const std::vector<uint8_t> selected =
      flood_fill_mask(crop, region.width, region.height, seed.x, seed.y, kFillTolerance);
  std::vector<DocPixel> out;
  // When zoomed out, several document pixels share one crop pixel, and each of them is painted if
  // it is selected.
  walk_document_pixels(view, region, [&](int32_t x, int32_t y, size_t i) {
    if (selected[i]) out.push_back({x, y});
  });
  return out;
}

std::vector<uint8_t> cutout_coverage(const std::vector<uint8_t>& crop, uint32_t width,
                                     uint32_t height, CaptureSeed seed, uint8_t tolerance,
                                     bool global) {
  const size_t n = size_t{width} * height;
  std::vector<uint8_t> coverage(n, 0);
  if (crop.size() < n * 4 || seed.x >= width || seed.y >= height) return coverage;
  const uint8_t* seed_px = crop.data() + (size_t{seed.y} * width + seed.x) * 4;
  if (global) {
    for (size_t i = 0; i < n; ++i) {
      coverage[i] = global_coverage(channel_distance(crop.data() + i * 4, seed_px), tolerance);
    }
    return coverage;
  }
  const std::vector<uint8_t> selected =
      flood_fill_mask(crop, width, height, seed.x, seed.y, tolerance);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t i = size_t{y} * width + x;
      if (selected[i]) {
        coverage[i] = 255;
        continue;
      }
      // Reads the selection and never the coverage being written, so the soft fringe stays one
      // pixel wide. A diagonal neighbour within the tolerance, which the 4-connected fill left
      // out, gets the full 255 here.
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int64_t nx = int64_t{x} + dx, ny = int64_t{y} + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          if (selected[static_cast<size_t>(ny) * width + static_cast<size_t>(nx)]) {
            touches = true;
            break;
          }
        }
      }
      if (touches) {
        coverage[i] = global_coverage(channel_distance(crop.data() + i * 4, seed_px), tolerance);
      }
    }
  }
  return coverage;
}

void refine_coverage_edges(const std::vector<uint8_t>& crop, uint32_t width, uint32_t height,
                           std::vector<uint8_t>& coverage) {
  const size_t n = size_t{width} * height;
  if (crop.size() < n * 4 || coverage.size() != n) return;
  std::vector<float> luma(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = crop.data() + i * 4;
    luma[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
  std::vector<float> variance(n);
  // Starting at 1 avoids dividing by zero on a flat crop and keeps faint noise from being scaled
  // up to full strength.
  float largest = 1.0f;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float sum = 0.0f, sum2 = 0.0f;
      for (int dy = -2; dy <= 2; ++dy) {
        // Positions past an edge repeat the edge pixel, so the window holds 25 samples everywhere,
        // even in a crop one pixel wide.
        const int64_t yy = std::clamp<int64_t>(int64_t{y} + dy, 0, int64_t{height} - 1);
        for (int dx = -2; dx <= 2; ++dx) {
          const int64_t xx = std::clamp<int64_t>(int64_t{x} + dx, 0, int64_t{width} - 1);
          const float l = luma[static_cast<size_t>(yy) * width + static_cast<size_t>(xx)];
          sum += l;
          sum2 += l * l;
        }
      }
      const float mean = sum / 25.0f;
      // Float rounding can push the difference slightly below zero on even areas.
      const float var = std::max(sum2 / 25.0f - mean * mean, 0.0f);
      variance[size_t{y} * width + x] = var;
      largest = std::max(largest, var);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const float k = std::clamp(variance[i] / largest, 0.0f, 1.0f);
    if (k < 0.15f) continue;
    const float a = coverage[i];
    // The pull grows with k: at k = 0.4, a coverage of 200 rises by 55 × 0.4 to 222, and one of
    // 100 falls to 60.
    coverage[i] = a >= 128.0f ? round_byte(a + (255.0f - a) * k) : round_byte(a - a * k);
  }
}

std::vector<uint8_t> wanted_mask_values(const std::vector<uint8_t>& coverage, bool restore) {
  std::vector<uint8_t> out(coverage.size());
  for (size_t i = 0; i < coverage.size(); ++i) {
    out[i] = restore ? coverage[i] : static_cast<uint8_t>(255 - coverage[i]);
  }
  return out;
}

}  // namespace morv
