// The pixel selection mask update shared by every area selection: a new area
// (rectangle, ellipse, polygon or a union of boxes) combined with the current
// mask by a mode. Works on a Raster alone so that it can be checked and timed
// without the editor.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "model/raster.hpp"
#include "model/types.hpp"

namespace morv {

// How a new area combines with the current selection; the canvas derives it
// from the modifiers as 2 × Alt + Shift. Values above 3 act as Replace.
enum class SelectionMode : uint8_t { Replace = 0, Add = 1, Subtract = 2, Intersect = 3 };

SelectionMode selection_mode_from_keys(bool shift, bool alt);

// Every pixel of the box is covered.
struct RectCoverage {};
// Pixel centres inside the ellipse inscribed in the box; none when a radius
// is not above 0.
struct EllipseCoverage {
  Vec2 centre;
  Vec2 radii;
};
// Pixel centres inside the polygon by the even-odd rule; none with fewer
// than 3 points.
struct PolygonCoverage {
  std::span<const Vec2> points;
};
// Pixel centres inside at least one box, edges included.
struct BoxUnionCoverage {
  struct Box {
    Vec2 min;
    Vec2 max;
  };
  std::span<const Box> boxes;
};
using MaskCoverage = std::variant<RectCoverage, EllipseCoverage, PolygonCoverage, BoxUnionCoverage>;

// The pixels x0 <= x < x1, y0 <= y < y1 an area's box [min, max] touches on
// a width × height page (empty when x0 >= x1 or y0 >= y1).
struct PixelBox {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};
PixelBox pixel_box_of(Vec2 min, Vec2 max, uint32_t width, uint32_t height);

// Combines the coverage inside the pixel box of [min, max] with `mask` by
// `mode`: Replace starts from an empty raster, Intersect also clears every
// pixel outside the box. Pixels are written as (255, 255, 255, alpha) only
// where the alpha changes, so no tile appears where nothing was written.
void update_selection_mask(Raster& mask, uint32_t width, uint32_t height, Vec2 min, Vec2 max,
                           const MaskCoverage& coverage, SelectionMode mode);

// The even-odd inside test of a point against a closed polygon, by the same
// arithmetic the mask uses for each pixel centre.
bool polygon_contains(std::span<const Vec2> points, Vec2 p);

}  // namespace morv
