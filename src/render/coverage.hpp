// Paths of closed polygons in document coordinates and their anti-aliased
// 8-bit coverage masks under the non-zero winding rule, rasterised on a
// cairo A8 surface no larger than the path's pixels within a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "model/types.hpp"
#include "render/premul_image.hpp"

namespace morv {

// Every contour is closed (an edge joins its last point to its first).
struct Path {
  std::vector<std::vector<Vec2>> contours;
  bool empty() const { return contours.empty(); }
  friend bool operator==(const Path&, const Path&) = default;
};

// The extent of a path's points (left ≤ right, top ≤ bottom).
struct PathBounds {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// None when the path holds no finite point.
std::optional<PathBounds> path_bounds(const Path& path);
// Grows `bounds` (none yet: starts it) to take in the points.
void grow_bounds(std::optional<PathBounds>& bounds, std::span<const Vec2> points);

// The pixels the bounds touch inside `limit`: columns ⌊left⌋ … ⌈right⌉ − 1,
// rows ⌊top⌋ … ⌈bottom⌉ − 1.
PixelRect bounds_pixels(const PathBounds& bounds, PixelRect limit);

// Coverage of part of the document: byte (x, y) of the document lies at
// bytes[(y − rect.y0) · stride + (x − rect.x0)]; the stride is a multiple of 4.
struct CoverageMask {
  PixelRect rect;
  size_t stride = 0;
  std::vector<uint8_t> bytes;

  bool empty() const { return rect.empty(); }
  uint8_t at(int32_t x, int32_t y) const {
    return bytes[static_cast<size_t>(y - rect.y0) * stride + static_cast<size_t>(x - rect.x0)];
  }
};

// The path's coverage over bounds_pixels(bounds, limit), of which only the
// rows inside `rows` are computed (an empty mask when that area misses
// `rows` altogether, columns included). Contours with a non-finite point are
// left out; coordinates beyond ±4,194,304 are clamped there (cairo's
// fixed-point range). A pixel's coverage does not depend on `rows`, so a
// painter may redo a band of the image and get the bytes of a whole paint;
// it does depend on the columns of `limit`, which must stay the image's.
CoverageMask rasterize_path(const Path& path, PixelRect limit, PixelRect rows);
inline CoverageMask rasterize_path(const Path& path, PixelRect limit) {
  return rasterize_path(path, limit, limit);
}

// The closed contours of a shape handed out on demand, so that a shape of
// many small pieces (a stroke's quads and discs) is never held whole.
class ContourSource {
 public:
  using Add = std::function<void(std::span<const Vec2> contour)>;
  virtual ~ContourSource() = default;
  // Calls `add` with every contour whose points reach from above `bottom`
  // to below `top` (document units), and may skip every other one.
  virtual void contours(float top, float bottom, const Add& add) const = 0;
};

// rasterize_path's coverage of the shape whose points lie within `bounds`.
// Only the contours that reach the rows computed go to the rasteriser, so a
// band of rows costs memory for its own contours alone; a pixel's coverage
// is the same as with the whole shape.
CoverageMask rasterize_contours(const ContourSource& source, const PathBounds& bounds,
                                PixelRect limit, PixelRect rows);

}  // namespace morv
