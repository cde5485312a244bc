/*
 * Turns an area dragged in the document into two results: element ids merged into app.selection
 * and a coverage shape merged into app.pixel_selection_mask. The rectangle, ellipse and lasso
 * functions share one path: gather ids from the element boxes, pass them to combine_selection,
 * then pass the area's bounds and coverage to update_app_selection_mask with the same mode. Which
 * backdrops get the stricter test depends on the current selection, so that set is built before
 * combine_selection changes it. Deselecting drops both results, while inversion changes the
 * elements alone.
 */
#include "app/gestures/area_selection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "app/app.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/gestures/page_backdrop.hpp"
#include "editing/hit.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

// Corners in any order, NaN ignored where the other side has a value.
std::pair<Vec2, Vec2> normalise(Vec2 a, Vec2 b) {
  // Gives ordered bounds whatever the drag direction: (8, 2) and (3, 5) become min (3, 2) and max
  // (8, 5).
  return {{nan_min(a.x, b.x), nan_min(a.y, b.y)}, {nan_max(a.x, b.x), nan_max(a.y, b.y)}};
}

// The page backdrops of the active layer that are not selected. An area
// takes one only when it covers it whole: a marquee over the page's content
// leaves the page itself where it is.
std::unordered_set<uint64_t> backdrops_left_out(const App& app) {
  std::unordered_set<uint64_t> out;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return out;
  for (const Stroke& s : layer->strokes) {
    // A backdrop that is already selected stays out of this set, so the callers test it like an
    // ordinary element.
    if (backdrop_left_alone(s, app.document.size, app.selection)) out.insert(s.id);
  }
  return out;
}

// The order runs around the outline, so neighbours in the array, with the last joined to the
// first, are the box's four sides. polygon_covers relies on this.
std::array<Vec2, 4> corners(const ElementBox& b) {
  return {b.min, Vec2{b.max.x, b.min.y}, b.max, Vec2{b.min.x, b.max.y}};
}

// Whether segments ab and cd cross at a point inside both.
bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  auto side = [](Vec2 p, Vec2 q, Vec2 r) {
    // The sign of this cross product tells on which side of line pq the point r lies. Doubles
    // limit the rounding in the products of float coordinates.
    return (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - p.y) -
           (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x);
  };
  const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  // A zero means an end point lies on the other line. It does not count as a crossing, so a
  // polygon edge that runs along a box side does not rule the box out.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

// With the box's corners inside the polygon, its outline can only reach into
// the box across one of the box's sides.
bool polygon_covers(std::span<const Vec2> polygon, const ElementBox& b) {
  const std::array<Vec2, 4> c = corners(b);
  for (const Vec2 p : c) {
    if (!polygon_contains(polygon, p)) return false;
  }
  // Corners alone are not enough for a concave polygon: a U-shaped lasso can hold all four while
  // its notch cuts through a side. The modulo joins the last point to the first.
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
    for (size_t k = 0; k < 4; ++k) {
      if (segments_cross(p, q, c[k], c[(k + 1) % 4])) return false;
    }
  }
  return true;
}

}  // namespace

void update_app_selection_mask(App& app, Vec2 min, Vec2 max, const MaskCoverage& coverage,
                               SelectionMode mode) {
  // The raster is moved out and back rather than copied. Afterwards the App has a mask even if the
  // area covered nothing, and deselect counts that as something to drop.
  Raster mask = app.pixel_selection_mask ? std::move(*app.pixel_selection_mask) : Raster{};
  update_selection_mask(mask, app.document.size.width, app.document.size.height, min, max,
                        coverage, mode);
  app.pixel_selection_mask = std::move(mask);
}

void combine_selection(App& app, SelectionMode mode, const std::unordered_set<uint64_t>& ids) {
  switch (mode) {
    case SelectionMode::Add:
      for (uint64_t id : ids) app.selection.insert(id);
      break;
    case SelectionMode::Subtract:
      for (uint64_t id : ids) app.selection.remove(id);
      break;
    case SelectionMode::Intersect: {
      // Ids to drop are collected first, because removing them inside the loop would change the
      // selection while it is being iterated.
      std::vector<uint64_t> dropped;
      for (uint64_t id : app.selection) {
        if (!ids.contains(id)) dropped.push_back(id);
      }
      for (uint64_t id : dropped) app.selection.remove(id);
      break;
    }
    case SelectionMode::Replace:
    default:
      app.selection.clear();
      for (uint64_t id : ids) app.selection.insert(id);
      break;
  }
  report_selection_count(app);
}

void select_rectangle(App& app, Vec2 start, Vec2 current, SelectionMode mode) {
  const auto [min, max] = normalise(start, current);
  const std::unordered_set<uint64_t> backdrops = backdrops_left_out(app);
  std::unordered_set<uint64_t> ids;
  for (const ElementBox& b : collect_element_boxes(app)) {
    if (backdrops.contains(b.id)) {
      // Touching edges still count as covered, so a rectangle drawn exactly on the page's outline
      // takes the backdrop.
      if (b.min.x >= min.x && b.min.y >= min.y && b.max.x <= max.x && b.max.y <= max.y) {
        ids.insert(b.id);
      }
    } else if (b.max.y >= min.y && b.min.x <= max.x && b.max.x >= min.x && b.min.y <= max.y) {
      // Overlap is enough here, edges included: a box ending at x = 10 is taken by a rectangle
      // starting at x = 10.
      ids.insert(b.id);
    }
  }
  combine_selection(app, mode, ids);
  update_app_selection_mask(app, min, max, RectCoverage{}, mode);
}

void select_ellipse(App& app, Vec2 start, Vec2 current, SelectionMode mode) {
  const auto [min, max] = normalise(start, current);
  const Vec2 c = (min + max) * 0.5f;
  const Vec2 r{std::fabs(max.x - min.x) * 0.5f, std::fabs(max.y - min.y) * 0.5f};
  std::unordered_set<uint64_t> ids;
  // A click or a perfectly straight drag has a zero radius, which would divide by zero below. No
  // ids are gathered then, so Replace empties the selection.
  if (r.x > 0.0f && r.y > 0.0f) {
    auto inside = [&](Vec2 p) {
      // Scaling by the radii turns the ellipse into a unit circle. With radii 10 and 5, a point 6
      // across and 3 down gives 0.36 + 0.36 = 0.72, which is inside.
      const float u = (p.x - c.x) / r.x, v = (p.y - c.y) / r.y;
      return u * u + v * v <= 1.0f;
    };
    const std::unordered_set<uint64_t> backdrops = backdrops_left_out(app);
    for (const ElementBox& b : collect_element_boxes(app)) {
      if (backdrops.contains(b.id)) {
        // An ellipse holds the whole box when it holds its four corners.
        const std::array<Vec2, 4> box = corners(b);
        if (std::all_of(box.begin(), box.end(), inside)) ids.insert(b.id);
      } else if (inside(b.box_centre())) {
        ids.insert(b.id);
      }
    }
  }
  combine_selection(app, mode, ids);
  update_app_selection_mask(app, min, max, EllipseCoverage{c, r}, mode);
}

void select_lasso(App& app, std::vector<Vec2> points, SelectionMode mode) {
  std::unordered_set<uint64_t> ids;
  if (points.size() > 2) {
    const std::unordered_set<uint64_t> backdrops = backdrops_left_out(app);
    for (const ElementBox& b : collect_element_boxes(app)) {
      if (backdrops.contains(b.id) ? polygon_covers(points, b)
                                   : polygon_contains(points, b.box_centre())) {
        ids.insert(b.id);
      }
    }
  }
  combine_selection(app, mode, ids);
  // NaN stands for "no bound yet": the first point replaces it through nan_min and nan_max.
  // Starting from zero would pull the origin into the bounds.
  Vec2 min{NAN, NAN}, max{NAN, NAN};
  for (const Vec2 p : points) {
    min = {nan_min(min.x, p.x), nan_min(min.y, p.y)};
    max = {nan_max(max.x, p.x), nan_max(max.y, p.y)};
  }
  update_app_selection_mask(app, min, max, PolygonCoverage{points}, mode);
}

void deselect(App& app) {
  // A mask without selected elements is still something to drop, so both must be absent to stop
  // here.
  if (app.selection.empty() && !app.pixel_selection_mask) return;
  app.pixel_selection_mask.reset();
  app.selection.clear();
  report_selection_count(app);
}

void invert_selection(App& app) {
  std::unordered_set<uint64_t> ids;
  for (const ElementBox& b : collect_element_boxes(app)) {
    if (!app.selection.contains(b.id)) ids.insert(b.id);
  }
  // The ids are complete before Replace clears the selection they were compared with.
  combine_selection(app, SelectionMode::Replace, ids);
}

std::optional<SelectionBounds> compute_selection_bounds(const App& app) {
  std::optional<SelectionBounds> out;
  for (const ElementRect& r : selected_element_rects(app)) {
    // The first box seeds the union, so the result stays empty when no selected element has a box.
    if (!out) {
      out = SelectionBounds{{r.x0, r.y0}, {r.x1, r.y1}};
      continue;
    }
    out->min = {nan_min(out->min.x, r.x0), nan_min(out->min.y, r.y0)};
    out->max = {nan_max(out->max.x, r.x1), nan_max(out->max.y, r.y1)};
  }
  return out;
}

}  // namespace morv
