/*
 * Checks how the view is zoomed, reset, fitted, refitted and rotated within a canvas. A view holds
 * a zoom, a pan measured from the canvas corner and a rotation; the tests set one, run an action
 * and compare the result with values worked out by hand or with a point that must stay put. Where
 * a test sets no page size, it relies on the 1280 × 800 page of a new App.
 */
#include "app/view_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.hpp"
#include "app/canvas/canvas_view.hpp"

namespace morv {
namespace {

// A 1000 × 600 canvas at (50, 80).
void set_canvas(App& app) { app.canvas_rect = {{50, 80}, {1050, 680}}; }

// The document point shown at the canvas centre.
Vec2 centre_point(const App& app) {
  // The centre is (550, 380) on screen, or (500, 300) from the canvas corner. With zoom 1 and pan
  // (-37.25, 12.5) the result is (537.25, 287.5). Rotation is ignored, which is enough to see
  // whether a zoom moved the point.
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
  // 15 × 1.2 = 18 is cut to 16, and 0.011 × 0.8333333, about 0.0092, is raised to 0.01. The last
  // two rows start at a limit and must leave the view as it was.
  const Case cases[] = {
      {"in", 1.0f, kZoomInFactor, 1.2f},
      {"out", 1.0f, kZoomOutFactor, 0.8333333f},
      {"in to the limit", 15.0f, kZoomInFactor, 16.0f},
      {"out to the limit", 0.011f, kZoomOutFactor, 0.01f},
      {"in at 16", 16.0f, kZoomInFactor, 16.0f},
      {"out at 0.01", 0.01f, kZoomOutFactor, 0.01f},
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
      // Near the smallest zoom a document point is some 10⁴ px out: floats
      // keep it to a few units of their last place.
      EXPECT_NEAR(after.x, before.x, 1e-3f + 1e-6f * std::fabs(before.x));
      EXPECT_NEAR(after.y, before.y, 1e-3f + 1e-6f * std::fabs(before.y));
    }
  }
}

TEST(ResetViewZoom, CentresTheDocumentAtZoomOne) {
  struct Case {
    uint32_t width, height;
    Vec2 pan;
  };
  // The pan is half of what the canvas has left over: (1000 - 1280) / 2 = -140 for a page wider
  // than the canvas, (1000 - 400) / 2 = 300 for a narrower one. The rotation is kept.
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
  // The tighter side decides: 1000 / 1280 = 0.78125 and 600 / 800 = 0.75, so the zoom is 0.95 ×
  // 0.75. The page then measures 912 × 570, which leaves a pan of (44, 15).
  EXPECT_FLOAT_EQ(app.view.zoom, 0.7125f);
  EXPECT_FLOAT_EQ(app.view.pan.x, (1000.0f - 0.7125f * 1280.0f) / 2.0f);
  EXPECT_FLOAT_EQ(app.view.pan.y, (600.0f - 0.7125f * 800.0f) / 2.0f);

  const CanvasView before{2.0f, {3, 4}, 0.0f};
  app.view = before;
  // A page or canvas side of zero gives no usable ratio, so the fit has to leave the view
  // untouched.
  app.document.size = {0, 800};
  fit_view_to_canvas(app);
  EXPECT_EQ(app.view, before) << "zero document side";
  app.document.size = {1280, 800};
  app.canvas_rect = {{50, 80}, {50, 680}};
  fit_view_to_canvas(app);
  EXPECT_EQ(app.view, before) << "canvas without width";
}

// Whatever the page's size, Fit shows all of it, centred, with one side at
// 95 % of the canvas (or at the smallest or largest zoom the view allows).
TEST(FitViewToCanvas, ShowsTheWholePageAtAnySize) {
  struct Case {
    Size2u page;
    ScreenRect canvas;
  };
  const Case cases[] = {
      {{16384, 16384}, {{0, 0}, {600, 600}}},
      {{16384, 10}, {{20, 30}, {620, 430}}},
      {{10, 16384}, {{0, 0}, {600, 600}}},
      {{70, 46}, {{0, 0}, {800, 500}}},
      {{1080, 1080}, {{250, 60}, {850, 700}}},
      {{1, 1}, {{0, 0}, {600, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page.width) + "x" + std::to_string(c.page.height));
    App app;
    app.canvas_rect = c.canvas;
    app.document.size = c.page;
    // Starts with the page far outside the canvas, so that a pan left unchanged cannot pass. With
    // no rotation, the box below is the page's exact outline.
    app.view = {1.0f, {-5000, 7000}, 0.0f};
    fit_view_to_canvas(app);
    const ScreenRect page = document_box(view_transform_of(app.view, c.canvas), c.page);
    EXPECT_GE(page.min.x, c.canvas.min.x);
    EXPECT_GE(page.min.y, c.canvas.min.y);
    EXPECT_LE(page.max.x, c.canvas.max.x);
    EXPECT_LE(page.max.y, c.canvas.max.y);
    EXPECT_NEAR(page.min.x - c.canvas.min.x, c.canvas.max.x - page.max.x, 0.01f) << "centred";
    EXPECT_NEAR(page.min.y - c.canvas.min.y, c.canvas.max.y - page.max.y, 0.01f) << "centred";
    const float filled = std::max(page.width() / c.canvas.width(), page.height() / c.canvas.height());
    // A tiny page stops at the zoom limit before it fills the canvas: 1 × 1 ends at 15.2 px on a
    // side. The fill is therefore checked only below that zoom.
    if (app.view.zoom < 0.95f * kMaxZoom) {
      EXPECT_NEAR(filled, 0.95f, 1e-4f);
    }
  }
}

// Undo and redo refit the page when its size changed or when it left the
// canvas; any other step keeps the view the user chose.
TEST(RefitAfterHistorySteps, WhenTheSizeChangedOrThePageLeftTheCanvas) {
  struct Case {
    const char* name;
    Size2u before;
    CanvasView view;
    bool refit;
  };
  // The last two rows miss the canvas by one pixel: a pan of 1001 passes the width of 1000, and a
  // page 400 px high at -401 ends at -1. In the second row the page is larger than the canvas and
  // covers it.
  const Case cases[] = {
      {"size changed", {16384, 16384}, {0.5f, {10, 10}, 0.0f}, true},
      {"same size, page in view", {1280, 800}, {2.0f, {-300, -200}, 0.0f}, false},
      {"same size, page off to the right", {1280, 800}, {1.0f, {1001, 0}, 0.0f}, true},
      {"same size, page above", {1280, 800}, {0.5f, {0, -401}, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    set_canvas(app);
    app.view = c.view;
    refit_after_history_steps(app, c.before);
    // A second App, fitted directly, supplies the expected view, so this test does not repeat the
    // fit's arithmetic.
    App fitted;
    set_canvas(fitted);
    fit_view_to_canvas(fitted);
    EXPECT_EQ(app.view, c.refit ? fitted.view : c.view);
  }
}

TEST(ZoomViewAboutCenter, AStepInThenOutIsTheFloatProductOfTheTwoFactors) {
  App app;
  set_canvas(app);
  zoom_view_about_center(app, kZoomInFactor);
  EXPECT_EQ(app.view.zoom, 1.2f);
  zoom_view_about_center(app, kZoomOutFactor);
  // In 32-bit floats this product rounds to exactly 1.
  const volatile float in = kZoomInFactor, out = kZoomOutFactor;
  // The volatile copies have the product computed from the stored 32-bit values when the test
  // runs, for an exact comparison with the view's own result.
  EXPECT_EQ(app.view.zoom, in * out);
}

TEST(FitViewToCanvas, StopsAtTheLargestZoomWithTheMargin) {
  App app;
  app.canvas_rect = {{0, 0}, {4000, 4000}};
  app.document.size = {100, 100};
  fit_view_to_canvas(app);
  // The margin applies after the limit: the canvas would allow 40, the limit cuts that to 16, and
  // 95 % of it is 15.2. The page is then 1520 px wide.
  EXPECT_FLOAT_EQ(app.view.zoom, 15.2f);
  EXPECT_FLOAT_EQ(app.view.pan.x, (4000.0f - 1520.0f) / 2.0f);
}

// Where the document's centre lands on screen, relative to the canvas.
Vec2 centre_on_screen(const App& app) {
  // Scales half the page, turns it by the view's rotation and adds the pan. The rotation is thus
  // about the page's top left corner, and a turn about the centre has to correct the pan as well.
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
  // Angles stay between 0 and a full turn: one step left of upright wraps to about 6.0214, and 6.2
  // plus a step wraps to about 0.1786.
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
      // Checked after every step, so that a drift which cancels out over a full turn would still
      // be seen.
      const Vec2 now = centre_on_screen(app);
      EXPECT_NEAR(now.x, centre.x, 1e-3f);
      EXPECT_NEAR(now.y, centre.y, 1e-3f);
    }
    EXPECT_EQ(app.view.rotation, c.want);
    EXPECT_EQ(app.view.zoom, 0.75f);
    rotate_view_to(app, 0.0f);
    EXPECT_EQ(app.view.rotation, 0.0f);
    // Upright, the centre is the pan plus the zoomed half page, 640 × 400 for the new App's page.
    // Solving for the pan gives the expected values.
    EXPECT_NEAR(app.view.pan.x, centre.x - 0.75f * 640.0f, 1e-3f);
    EXPECT_NEAR(app.view.pan.y, centre.y - 0.75f * 400.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace morv
