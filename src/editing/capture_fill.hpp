// The paint bucket and the cutout read what the user sees: a screenshot of
// the window. These pure functions find the captured region around a click
// and carry it back onto document pixels; the application records the edits.
//
// Screen values are in points, capture values in physical pixels (s per
// point), document values in document pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/types.hpp"
#include "base/num.hpp"

namespace morv {

// A picture of the window: straight sRGB, alpha 255, rows from the top, in
// physical pixels; rgba holds width × height × 4 bytes.
struct ScreenCapture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  friend bool operator==(const ScreenCapture&, const ScreenCapture&) = default;
};

// Where the document shows: the canvas panel's rectangle and the document's
// bounding box on screen (points), the view, and s.
struct CaptureView {
  Vec2 canvas_min, canvas_max;
  Vec2 box_min, box_max;
  Vec2 pan;  // screen offset of document point (0, 0) from canvas_min
  float zoom = 1.0f;
  float rotation = 0.0f;
  float pixels_per_point = 1.0f;
  Size2u document_size;
};

// The part of the capture that shows the document, in capture pixels.
struct CaptureRegion {
  uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
  friend bool operator==(const CaptureRegion&, const CaptureRegion&) = default;
};

struct CaptureSeed {
  uint32_t x = 0, y = 0;  // in the crop
  friend bool operator==(const CaptureSeed&, const CaptureSeed&) = default;
};

// The intersection of the canvas rectangle and the document box, rounded
// (halves away from zero, NaN and negatives → 0) and clipped to the capture;
// none when it is empty.
std::optional<CaptureRegion> capture_region(const CaptureView& view, uint32_t capture_width,
                                            uint32_t capture_height);
// The clicked point in the crop; none when it falls outside the region.
std::optional<CaptureSeed> capture_seed(const CaptureView& view, const CaptureRegion& region,
                                        Vec2 screen_point);
// The region's pixels, row by row.
std::vector<uint8_t> crop_capture(const ScreenCapture& capture, const CaptureRegion& region);

// Calls visit(x, y, crop_index) for every document pixel of the search box
// whose centre lands inside the region (in the capture pixel containing it), rows top to bottom,
// columns left to right.
template <class Visit>
void walk_document_pixels(const CaptureView& v, const CaptureRegion& r, Visit&& visit) {
  const float s = v.pixels_per_point;
  const float c = std::cos(v.rotation), sn = std::sin(v.rotation);
  const Vec2 origin{v.canvas_min.x + v.pan.x, v.canvas_min.y + v.pan.y};
  const auto to_doc = [&](float sx, float sy) {
    float x = sx - origin.x, y = sy - origin.y;
    if (v.rotation != 0.0f) {
      const float rx = x * c + y * sn, ry = -x * sn + y * c;
      x = rx;
      y = ry;
    }
    return Vec2{x / v.zoom, y / v.zoom};
  };
  const float left = nan_max(v.canvas_min.x, v.box_min.x);
  const float top = nan_max(v.canvas_min.y, v.box_min.y);
  const bool page_left = v.box_min.x >= v.canvas_min.x, page_top = v.box_min.y >= v.canvas_min.y;
  const bool page_right = v.box_max.x <= v.canvas_max.x;
  const bool page_bottom = v.box_max.y <= v.canvas_max.y;
  const Vec2 a = to_doc(left, top);
  const Vec2 b =
      to_doc(left + static_cast<float>(r.width) / s, top + static_cast<float>(r.height) / s);
  const int64_t x_begin = std::max<int64_t>(0, floor_to<int64_t>(a.x));
  const int64_t y_begin = std::max<int64_t>(0, floor_to<int64_t>(a.y));
  const int64_t x_end = std::min<int64_t>(v.document_size.width, ceil_to<int64_t>(b.x));
  const int64_t y_end = std::min<int64_t>(v.document_size.height, ceil_to<int64_t>(b.y));
  for (int64_t y = y_begin; y < y_end; ++y) {
    for (int64_t x = x_begin; x < x_end; ++x) {
      float X = (static_cast<float>(x) + 0.5f) * v.zoom;
      float Y = (static_cast<float>(y) + 0.5f) * v.zoom;
      if (v.rotation != 0.0f) {
        const float rx = X * c - Y * sn, ry = X * sn + Y * c;
        X = rx;
        Y = ry;
      }
      // The capture pixel that contains the centre: at zoom 1 every centre
      // lies on a half, and rounding would read the neighbour's pixel.
      int64_t px = floor_to<int64_t>((X + origin.x) * s) - int64_t{r.x0};
      int64_t py = floor_to<int64_t>((Y + origin.y) * s) - int64_t{r.y0};
      // A page edge between two screen pixels: the edge row's centres fall
      // in the pixel the page only partly covers, outside the region; they
      // take the region's edge pixel, or a fill would leave the edge bare.
      // Where the canvas cuts the page, what lies beyond was not seen.
      if (px == -1 && page_left) px = 0;
      if (py == -1 && page_top) py = 0;
      if (px == int64_t{r.width} && page_right) px = px - 1;
      if (py == int64_t{r.height} && page_bottom) py = py - 1;
      if (px < 0 || py < 0 || px >= int64_t{r.width} || py >= int64_t{r.height}) continue;
      visit(static_cast<int32_t>(x), static_cast<int32_t>(y),
            static_cast<size_t>(py) * r.width + static_cast<size_t>(px));
    }
  }
}

// The fill's tolerance on each channel.
inline constexpr uint32_t kFillTolerance = 36;

struct DocPixel {
  int32_t x = 0, y = 0;
  friend bool operator==(const DocPixel&, const DocPixel&) = default;
};
// The document pixels the fill paints: those whose crop pixel lies in the
// 4-connected region within kFillTolerance of the seed.
std::vector<DocPixel> fill_pixels(const CaptureView& view, const CaptureRegion& region,
                                  const std::vector<uint8_t>& crop, CaptureSeed seed);

// How strongly each crop pixel is to be removed (or restored), 0…255.
// Global: 255 within the tolerance T, then a straight fall to 0 at twice
// t = max(T, 1). Contiguous: 255 on the connected selection, 0 elsewhere
// except the pixels touching it (8-neighbours), which take the global value,
// so the edge stays soft while a disconnected area of the same colour is
// never touched.
std::vector<uint8_t> cutout_coverage(const std::vector<uint8_t>& crop, uint32_t width,
                                     uint32_t height, CaptureSeed seed, uint8_t tolerance,
                                     bool global);
// Pushes the coverage of textured places (5 × 5 luma variance of at least
// 0.15 of the crop's largest) towards 0 or 255.
void refine_coverage_edges(const std::vector<uint8_t>& crop, uint32_t width, uint32_t height,
                           std::vector<uint8_t>& coverage);
// The mask value wanted per crop pixel: 255 − coverage to remove, the
// coverage itself to restore.
std::vector<uint8_t> wanted_mask_values(const std::vector<uint8_t>& coverage, bool restore);

}  // namespace morv
