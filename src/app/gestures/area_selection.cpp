#include "app/gestures/area_selection.hpp"

#include <cmath>
#include <utility>

#include "app/app.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "num.hpp"

namespace morv {
namespace {

// Corners in any order, NaN ignored where the other side has a value.
std::pair<Vec2, Vec2> normalise(Vec2 a, Vec2 b) {
  return {{nan_min(a.x, b.x), nan_min(a.y, b.y)}, {nan_max(a.x, b.x), nan_max(a.y, b.y)}};
}

}  // namespace

void update_app_selection_mask(App& app, Vec2 min, Vec2 max, const MaskCoverage& coverage,
                               SelectionMode mode) {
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
  std::unordered_set<uint64_t> ids;
  for (const ElementBox& b : collect_element_boxes(app)) {
    if (b.max.y >= min.y && b.min.x <= max.x && b.max.x >= min.x && b.min.y <= max.y) {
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
  if (r.x > 0.0f && r.y > 0.0f) {
    for (const ElementBox& b : collect_element_boxes(app)) {
      const Vec2 p = b.box_centre();
      const float u = (p.x - c.x) / r.x, v = (p.y - c.y) / r.y;
      if (u * u + v * v <= 1.0f) ids.insert(b.id);
    }
  }
  combine_selection(app, mode, ids);
  update_app_selection_mask(app, min, max, EllipseCoverage{c, r}, mode);
}

void select_lasso(App& app, std::vector<Vec2> points, SelectionMode mode) {
  std::unordered_set<uint64_t> ids;
  if (points.size() > 2) {
    for (const ElementBox& b : collect_element_boxes(app)) {
      if (polygon_contains(points, b.box_centre())) ids.insert(b.id);
    }
  }
  combine_selection(app, mode, ids);
  Vec2 min{NAN, NAN}, max{NAN, NAN};
  for (const Vec2 p : points) {
    min = {nan_min(min.x, p.x), nan_min(min.y, p.y)};
    max = {nan_max(max.x, p.x), nan_max(max.y, p.y)};
  }
  update_app_selection_mask(app, min, max, PolygonCoverage{points}, mode);
}

void deselect(App& app) {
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
  combine_selection(app, SelectionMode::Replace, ids);
}

std::optional<SelectionBounds> compute_selection_bounds(const App& app) {
  std::optional<SelectionBounds> out;
  for (const ElementRect& r : selected_element_rects(app)) {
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
