#include "render/coverage.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "base/num.hpp"

namespace morv {
namespace {

// cairo keeps device coordinates in 24.8 fixed point.
constexpr double kCoordLimit = 4194304.0;

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool contour_is_finite(const std::vector<Vec2>& contour) {
  return std::all_of(contour.begin(), contour.end(), finite);
}

double clamp_coord(float v) {
  return std::clamp(static_cast<double>(v), -kCoordLimit, kCoordLimit);
}

// What cairo allocates for each point of a path while it fills it (its
// polygon and its scan converter's edges), with room to spare.
constexpr size_t kFillBytesPerPoint = 256;

// cairo's scan converter cannot take an allocation failure while it takes
// in a fill's edges: it jumps back to a frame it has not set up yet, which
// ends the process. The memory a fill needs is taken and given back just
// before it, so that a fill that would not fit fails here as any failed
// allocation does.
void ensure_fill_room(size_t points) {
  const size_t bytes = points > std::numeric_limits<size_t>::max() / kFillBytesPerPoint
                           ? std::numeric_limits<size_t>::max()
                           : points * kFillBytesPerPoint;
  // Through a volatile so that the compiler keeps the call.
  void* volatile room = std::malloc(bytes);
  if (!room) throw std::bad_alloc();
  std::free(room);
}

}  // namespace

std::optional<PathBounds> path_bounds(const Path& path) {
  std::optional<PathBounds> out;
  for (const auto& contour : path.contours) {
    if (contour_is_finite(contour)) grow_bounds(out, contour);
  }
  return out;
}

void grow_bounds(std::optional<PathBounds>& bounds, std::span<const Vec2> points) {
  for (Vec2 p : points) {
    if (!bounds) {
      bounds = PathBounds{p.x, p.y, p.x, p.y};
      continue;
    }
    bounds->left = std::min(bounds->left, p.x);
    bounds->top = std::min(bounds->top, p.y);
    bounds->right = std::max(bounds->right, p.x);
    bounds->bottom = std::max(bounds->bottom, p.y);
  }
}

PixelRect bounds_pixels(const PathBounds& b, PixelRect limit) {
  return intersect(PixelRect{floor_to<int32_t>(b.left), floor_to<int32_t>(b.top),
                             ceil_to<int32_t>(b.right), ceil_to<int32_t>(b.bottom)},
                   limit);
}

namespace {

// Every finite contour of a path, whatever the rows.
class PathContours final : public ContourSource {
 public:
  explicit PathContours(const Path& path) : path_(path) {}
  void contours(float, float, const Add& add) const override {
    for (const auto& contour : path_.contours) add(contour);
  }

 private:
  const Path& path_;
};

}  // namespace

CoverageMask rasterize_path(const Path& path, PixelRect limit, PixelRect rows) {
  const std::optional<PathBounds> bounds = path_bounds(path);
  if (!bounds) return CoverageMask{};
  return rasterize_contours(PathContours(path), *bounds, limit, rows);
}

CoverageMask rasterize_contours(const ContourSource& source, const PathBounds& bounds,
                                PixelRect limit, PixelRect rows) {
  CoverageMask mask;
  PixelRect rect = bounds_pixels(bounds, limit);
  if (intersect(rect, rows).empty()) return mask;
  // cairo clips edges at the surface's left and right sides in a way that
  // changes the coverage next to them; at its top and bottom it does not.
  // The columns therefore come from the whole shape's bounds, the rows
  // from the band asked for.
  rect.y0 = std::max(rect.y0, rows.y0);
  rect.y1 = std::min(rect.y1, rows.y1);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, rect.width());
  if (stride <= 0) return mask;
  mask.bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(rect.height()), 0);
  // Held so that a contour source that throws (out of memory, or a cancel
  // point of the job it runs in) lets go of both.
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_owner(
      cairo_image_surface_create_for_data(mask.bytes.data(), CAIRO_FORMAT_A8, rect.width(),
                                          rect.height(), stride),
      &cairo_surface_destroy);
  cairo_surface_t* surface = surface_owner.get();
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_owner(cairo_create(surface),
                                                                    &cairo_destroy);
  cairo_t* cr = cr_owner.get();
  // Whole-pixel translation: every device coordinate keeps its fraction, so
  // each pixel gets the coverage it has in any other mask of the path.
  const double ox = rect.x0, oy = rect.y0;
  // A contour that misses the band's rows adds nothing to its pixels; one
  // pixel of margin keeps those whose edges graze the band.
  size_t points = 0;
  source.contours(
      static_cast<float>(rect.y0) - 1.0f, static_cast<float>(rect.y1) + 1.0f,
      [&](std::span<const Vec2> contour) {
        if (contour.empty() || !std::all_of(contour.begin(), contour.end(), finite)) {
          return;
        }
        points += contour.size();
        cairo_move_to(cr, clamp_coord(contour[0].x) - ox, clamp_coord(contour[0].y) - oy);
        for (size_t i = 1; i < contour.size(); ++i) {
          cairo_line_to(cr, clamp_coord(contour[i].x) - ox, clamp_coord(contour[i].y) - oy);
        }
        cairo_close_path(cr);
      });
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  ensure_fill_room(points);
  cairo_fill(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_surface_flush(surface);
  if (!ok) return CoverageMask{};
  mask.rect = rect;
  mask.stride = static_cast<size_t>(stride);
  return mask;
}

}  // namespace morv
