#include "app/view_actions.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(ZoomViewAboutCenter, AStepInThenOutIsTheFloatProductOfTheTwoFactors) {
  App app;
  set_canvas(app);
  zoom_view_about_center(app, kZoomInFactor);
  EXPECT_EQ(app.view.zoom, 1.2f);
  zoom_view_about_center(app, kZoomOutFactor);
  // In 32-bit floats this product rounds to exactly 1.
  const volatile float in = kZoomInFactor, out = kZoomOutFactor;
  EXPECT_EQ(app.view.zoom, in * out);
}

TEST(FitViewToCanvas, StopsAtTheLargestZoomWithTheMargin) {
  App app;
  app.canvas_rect = {{0, 0}, {4000, 4000}};
  app.document.size = {100, 100};
  fit_view_to_canvas(app);
  EXPECT_FLOAT_EQ(app.view.zoom, 15.2f);
  EXPECT_FLOAT_EQ(app.view.pan.x, (4000.0f - 1520.0f) / 2.0f);
}

// Where the document's centre lands on screen, relative to the canvas.
Vec2 centre_on_screen(const App& app) {
  const float c = std::cos(app.view.rotation), s = std::sin(app.view.rotation);
  const float x = app.view.zoom * static_cast<float>(app.document.size.width) * 0.5f;
  const float y = app.view.zoom * static_cast<float>(app.document.size.height) * 0.5f;
  return {app.view.pan.x + x * c - y * s, app.view.pan.y + x * s + y * c};
}

TEST(RotateView, StepsStayInOneTurnAndTurnAboutTheDocumentCentre) {
  struct Case {
    const char* name;
    float start;
    int steps;  // of kViewRotationStep, negative to the left
    float want;
  };
  const Case cases[] = {
      {"one to the right", 0.0f, 1, 0.2617994f},
      {"one to the left from upright", 0.0f, -1, 6.2831855f - 0.2617994f},
      // Float steps add up to just below a full turn, not to 0.
      {"a full turn of steps", 0.0f, 24, 6.2831845f},
      {"past a full turn", 6.2f, 1, std::fmod(6.2f + 0.2617994f, 6.2831855f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    set_canvas(app);
    app.view = {0.75f, {20.5f, -8.0f}, c.start};
    const Vec2 centre = centre_on_screen(app);
    for (int i = 0; i < std::abs(c.steps); ++i) {
      rotate_view(app, c.steps > 0 ? kViewRotationStep : -kViewRotationStep);
      const Vec2 now = centre_on_screen(app);
      EXPECT_NEAR(now.x, centre.x, 1e-3f);
      EXPECT_NEAR(now.y, centre.y, 1e-3f);
    }
    EXPECT_EQ(app.view.rotation, c.want);
    EXPECT_EQ(app.view.zoom, 0.75f);
    rotate_view_to(app, 0.0f);
    EXPECT_EQ(app.view.rotation, 0.0f);
    EXPECT_NEAR(app.view.pan.x, centre.x - 0.75f * 640.0f, 1e-3f);
    EXPECT_NEAR(app.view.pan.y, centre.y - 0.75f * 400.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace morv
