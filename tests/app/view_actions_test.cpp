#include "app/view_actions.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"

namespace morv {
namespace {

// A 1000 × 600 canvas at (50, 80).
void set_canvas(App& app) { app.canvas_rect = {{50, 80}, {1050, 680}}; }

// The document point shown at the canvas centre.
Vec2 centre_point(const App& app) {
  const Vec2 c = (app.canvas_rect.min + app.canvas_rect.max) * 0.5f;
  return {(c.x - app.canvas_rect.min.x - app.view.pan.x) / app.view.zoom,
          (c.y - app.canvas_rect.min.y - app.view.pan.y) / app.view.zoom};
}

TEST(ZoomViewAboutCenter, KeepsTheCentrePointAndStopsAtTheLimits) {
  struct Case {
    const char* name;
    float zoom;
    float factor;
    float want_zoom;
  };
  const Case cases[] = {
      {"in", 1.0f, kZoomInFactor, 1.2f},
      {"out", 1.0f, kZoomOutFactor, 0.8333333f},
      {"in to the limit", 15.0f, kZoomInFactor, 16.0f},
      {"out to the limit", 0.11f, kZoomOutFactor, 0.1f},
      {"in at 16", 16.0f, kZoomInFactor, 16.0f},
      {"out at 0.1", 0.1f, kZoomOutFactor, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    set_canvas(app);
    app.view = {c.zoom, {-37.25f, 12.5f}, 0.3f};
    const Vec2 before = centre_point(app);
    const CanvasView old_view = app.view;
    zoom_view_about_center(app, c.factor);
    EXPECT_EQ(app.view.zoom, c.want_zoom);
    EXPECT_EQ(app.view.rotation, 0.3f);
    if (c.zoom == c.want_zoom) {
      EXPECT_EQ(app.view, old_view) << "nothing moves at a limit";
    } else {
      const Vec2 after = centre_point(app);
      EXPECT_NEAR(after.x, before.x, 1e-3f);
      EXPECT_NEAR(after.y, before.y, 1e-3f);
    }
  }
}

TEST(ResetViewZoom, CentresTheDocumentAtZoomOne) {
  struct Case {
    uint32_t width, height;
    Vec2 pan;
  };
  for (const Case& c : {Case{1280, 800, {-140, -100}}, Case{400, 300, {300, 150}}}) {
    SCOPED_TRACE(c.width);
    App app;
    set_canvas(app);
    app.document.size = {c.width, c.height};
    app.view = {3.0f, {7, 7}, 1.0f};
    reset_view_zoom(app);
    EXPECT_EQ(app.view, (CanvasView{1.0f, c.pan, 1.0f}));
  }
}

TEST(FitViewToCanvas, FitsWithAMarginAndSkipsEmptySizes) {
  App app;
  set_canvas(app);
  fit_view_to_canvas(app);
  EXPECT_FLOAT_EQ(app.view.zoom, 0.7125f);
  EXPECT_FLOAT_EQ(app.view.pan.x, (1000.0f - 0.7125f * 1280.0f) / 2.0f);
  EXPECT_FLOAT_EQ(app.view.pan.y, (600.0f - 0.7125f * 800.0f) / 2.0f);

  const CanvasView before{2.0f, {3, 4}, 0.0f};
  app.view = before;
  app.document.size = {0, 800};
  fit_view_to_canvas(app);
  EXPECT_EQ(app.view, before) << "zero document side";
  app.document.size = {1280, 800};
  app.canvas_rect = {{50, 80}, {50, 680}};
  fit_view_to_canvas(app);
  EXPECT_EQ(app.view, before) << "canvas without width";
}

}  // namespace
}  // namespace morv
