#include "app/view_actions.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/canvas/canvas_view.hpp"
#include "base/num.hpp"

namespace morv {

void reset_view_zoom(App& app) {
  const float doc_w = static_cast<float>(app.document.size.width);
  const float doc_h = static_cast<float>(app.document.size.height);
  app.view.zoom = 1.0f;
  app.view.pan = {(app.canvas_rect.width() - doc_w) * 0.5f,
                  (app.canvas_rect.height() - doc_h) * 0.5f};
}

void zoom_view_about_center(App& app, float factor) {
  const Vec2 centre = (app.canvas_rect.min + app.canvas_rect.max) * 0.5f;
  zoom_view_about(app.view, app.canvas_rect.min, centre, factor);
}

void fit_view_to_canvas(App& app) {
  const Size2u size = app.document.size;
  const float canvas_w = app.canvas_rect.width();
  // Only the width is tested: the canvas reports both sides together.
  if (size.width == 0 || size.height == 0 || !(canvas_w > 0.0f)) return;
  const float canvas_h = app.canvas_rect.height();
  const float doc_w = static_cast<float>(size.width);
  const float doc_h = static_cast<float>(size.height);
  const float ratio = nan_min(canvas_w / doc_w, canvas_h / doc_h);
  // A canvas too small for the largest page at the smallest zoom shows the
  // page centred at that zoom.
  const float zoom = std::clamp(0.95f * nan_min(16.0f, ratio), kMinZoom, kMaxZoom);
  app.view.zoom = zoom;
  app.view.pan = {(canvas_w - zoom * doc_w) * 0.5f, (canvas_h - zoom * doc_h) * 0.5f};
}

bool page_overlaps_canvas(const App& app) {
  const ScreenRect page =
      document_box(view_transform_of(app.view, app.canvas_rect), app.document.size);
  const ScreenRect& canvas = app.canvas_rect;
  return page.min.x < canvas.max.x && page.max.x > canvas.min.x && page.min.y < canvas.max.y &&
         page.max.y > canvas.min.y;
}

void refit_after_history_steps(App& app, Size2u size_before) {
  if (app.document.size != size_before || !page_overlaps_canvas(app)) fit_view_to_canvas(app);
}

void rotate_view_to(App& app, float angle) {
  CanvasView& view = app.view;
  // The rotation turns about document point (0, 0); moving the pan by the
  // change of the rotated centre vector makes it turn about the centre.
  const Vec2 v{view.zoom * static_cast<float>(app.document.size.width) * 0.5f,
               view.zoom * static_cast<float>(app.document.size.height) * 0.5f};
  const auto rotated = [&](float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
  };
  const Vec2 before = rotated(view.rotation), after = rotated(angle);
  view.pan = {view.pan.x + before.x - after.x, view.pan.y + before.y - after.y};
  view.rotation = angle;
}

void rotate_view(App& app, float step) {
  constexpr float kFullTurn = 6.2831855f;
  float angle = std::fmod(app.view.rotation + step, kFullTurn);
  if (angle < 0.0f) angle += kFullTurn;
  rotate_view_to(app, angle);
}

}  // namespace morv
