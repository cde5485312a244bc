/*
 * Checks selecting by area: a rectangle, ellipse or lasso both picks elements by id and writes a
 * pixel mask, each combined with what was selected before according to a mode. The tests set up a
 * small page of dots, run one or more selections on it and compare the sorted ids, the mask's
 * alpha at chosen pixels and the count on the status line. Later tests cover areas that hold
 * nothing, inversion and bounds, and a backdrop as large as the page. The counts are compared in
 * English, so those tests hold an EnglishScope while they run.
 */
#include "app/gestures/area_selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"

namespace morv {
namespace {

// Switches the process-wide language for the length of a test and puts French back on every way
// out, including an early return.
struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

// One point makes a stroke whose box is the point plus or minus half the width: width 4 at (20,
// 20) gives 18 to 22 on both axes.
Stroke dot(uint64_t id, Vec2 at, float width = 4) {
  return Stroke{.id = id, .points = {{at, width}}};
}

// Dots 1 at (20, 20), 2 at (60, 20), 3 at (100, 80), each 4 px wide (box ±2),
// and a stroke 4 without points, on a 200 × 100 page.
void three_dots(App& app) {
  // Replaces the layers with a single known one. Stroke 4 has no points and so no box, which is
  // why selecting the whole page gives 3 elements and not 4.
  app.document.size = {200, 100};
  app.document.layers = {Layer("L", 1)};
  app.document.layers[0].strokes = {dot(1, {20, 20}), dot(2, {60, 20}), dot(3, {100, 80}),
                                    Stroke{.id = 4}};
}

// The selection has no order to rely on, so the ids are sorted before they are compared.
std::vector<uint64_t> selected(const App& app) {
  std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The mask keeps its coverage in the top byte of each pixel, 255 where selected. A missing mask
// reads as 0, the same as a pixel that is not selected.
uint8_t alpha(const App& app, int x, int y) {
  return app.pixel_selection_mask ? static_cast<uint8_t>(app.pixel_selection_mask->get_pixel(x, y) >> 24)
                                  : 0;
}

// The first argument is Shift and counts 1, the second is Alt and counts 2: none is 0 (Replace),
// Shift 1 (Add), Alt 2 (Subtract), both 3 (Intersect).
TEST(SelectionMode, TwiceAltPlusShift) {
  EXPECT_EQ(selection_mode_from_keys(false, false), SelectionMode::Replace);
  EXPECT_EQ(selection_mode_from_keys(true, false), SelectionMode::Add);
  EXPECT_EQ(selection_mode_from_keys(false, true), SelectionMode::Subtract);
  EXPECT_EQ(selection_mode_from_keys(true, true), SelectionMode::Intersect);
}

TEST(CombineSelection, ModesAndTheCountMessage) {
  EnglishScope en;
  // The mode is a plain int so that the table can hold 7, a value without a name.
  struct Case {
    int mode;
    std::vector<uint64_t> given;
    std::vector<uint64_t> after;
    const char* status;
  };
  // Each case starts from {1, 2}. Subtracting {2, 3} leaves 1, and intersecting with {2, 3} leaves
  // 2.
  const Case cases[] = {
      {0, {3}, {3}, "1 element selected."},
      {7, {3}, {3}, "1 element selected."},  // above 3 acts as Replace
      {1, {3}, {1, 2, 3}, "3 elements selected."},
      {2, {2, 3}, {1}, "1 element selected."},
      {3, {2, 3}, {2}, "1 element selected."},
      {3, {}, {}, "No element selected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    App app;
  three_dots(app);
    app.selection.insert(1);
    app.selection.insert(2);
    combine_selection(app, static_cast<SelectionMode>(c.mode),
                      std::unordered_set<uint64_t>(c.given.begin(), c.given.end()));
    EXPECT_EQ(selected(app), c.after);
    EXPECT_EQ(app.status.message, c.status);
  }
}

TEST(AreaSelection, RectangleEllipseAndLassoSelectElementsAndWriteTheMask) {
  EnglishScope en;
  App app;
  three_dots(app);
  // The rectangle reaches box (58..62) of dot 2 only along its edge x = 58.
  select_rectangle(app, {58, 30}, {0, 0}, SelectionMode::Replace);
  // The corners were given from bottom right to top left, so their order does not matter. For
  // elements, touching the edge is enough.
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(app.status.message, "2 elements selected.");
  // Pixel 57 spans 57 to 58 and lies inside; pixel 58 begins on the edge and is out. The mask is
  // therefore stricter at the edge than the element rule, which took dot 2.
  EXPECT_EQ(alpha(app, 57, 29), 255);
  EXPECT_EQ(alpha(app, 58, 29), 0);

  // Ellipse: dot 1's centre lies inside, dot 2's box touches but its centre
  // does not.
  select_ellipse(app, {0, 0}, {50, 40}, SelectionMode::Replace);
  // The ellipse has its centre at (25, 20) and radii 25 and 20. Dot 1 is 5 px from the centre,
  // well inside; dot 2 is 35 px to the right, beyond the radius. Pixel (1, 1) is in the ellipse's
  // bounding rectangle but outside its curve.
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1}));
  EXPECT_EQ(alpha(app, 25, 20), 255);
  EXPECT_EQ(alpha(app, 1, 1), 0);

  // A lasso triangle round dot 3, added.
  select_lasso(app, {{90, 60}, {130, 90}, {80, 95}}, SelectionMode::Add);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(alpha(app, 100, 85), 255);
  // Add keeps the mask written by the ellipse and joins the triangle to it.
  EXPECT_EQ(alpha(app, 25, 20), 255);

  // Intersect keeps selected pixels inside the area and clears all others.
  select_rectangle(app, {15, 15}, {30, 30}, SelectionMode::Intersect);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1}));
  EXPECT_EQ(alpha(app, 20, 20), 255);
  EXPECT_EQ(alpha(app, 100, 85), 0);
  // This pixel was inside the ellipse, so it was selected until the intersection with the
  // rectangle that starts at 15.
  EXPECT_EQ(alpha(app, 10, 10), 0);
}

TEST(AreaSelection, DegenerateAreasAndAreasOffThePage) {
  EnglishScope en;
  struct Case {
    const char* name;
    SelectionMode mode;
    bool keeps_selection;
    bool keeps_mask;
  };
  // An area that holds nothing acts as an empty set: Replace and Intersect end with nothing
  // selected, while Add and Subtract change nothing.
  const Case cases[] = {
      {"replace", SelectionMode::Replace, false, false},
      {"add", SelectionMode::Add, true, true},
      {"subtract", SelectionMode::Subtract, true, true},
      {"intersect", SelectionMode::Intersect, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A zero-width ellipse, a two-point lasso and an area off the page all
    // cover nothing.
    for (int shape = 0; shape < 3; ++shape) {
      SCOPED_TRACE(shape);
      App app;
      three_dots(app);
      // Selecting the whole page first gives both the elements and the mask something to lose.
      select_rectangle(app, {0, 0}, {200, 100}, SelectionMode::Replace);
      // Cleared so that the check below sees a message from the second selection and not the one
      // left by the first.
      app.status.message.reset();
      if (shape == 0) select_ellipse(app, {20, 0}, {20, 100}, c.mode);
      if (shape == 1) select_lasso(app, {{0, 0}, {200, 100}}, c.mode);
      if (shape == 2) select_rectangle(app, {300, 300}, {400, 400}, c.mode);
      EXPECT_EQ(app.selection.size(), c.keeps_selection ? 3u : 0u);
      EXPECT_EQ(alpha(app, 20, 20), c.keeps_mask ? 255 : 0);
      // Even with nothing selected the mask remains, with its pixels at 0; it is not removed.
      EXPECT_TRUE(app.pixel_selection_mask.has_value());
      EXPECT_TRUE(app.status.message) << "the count is reported again";
    }
  }
}

TEST(AreaSelection, InvertBoundsAndBoxRules) {
  EnglishScope en;
  App app;
  three_dots(app);
  Layer& layer = app.document.layers[0];
  // A turned image counts by its unrotated box.
  layer.images = {ImageItem{.id = 5, .pos = {150, 10}, .size = {20, 10}, .rot = 0.8f}};
  // The unrotated box runs from (150, 10) to (170, 20). This rectangle ends at y = 5, above it.
  select_rectangle(app, {149, 0}, {151, 5}, SelectionMode::Replace);
  EXPECT_TRUE(app.selection.empty()) << "the turned corner does not count";
  app.selection.insert(2);
  invert_selection(app);
  // Stroke 4 is missing although it was not selected before: without a box it takes no part in the
  // inversion.
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 3, 5}));
  EXPECT_EQ(app.status.message, "3 elements selected.");
  // Left and bottom come from the dots (20 - 2 = 18, 80 + 2 = 82), top and right from the image
  // (10, 150 + 20 = 170).
  EXPECT_EQ(compute_selection_bounds(app), (SelectionBounds{{18, 10}, {170, 82}}));
  invert_selection(app);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{2}));
  invert_selection(app);
  invert_selection(app);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{2})) << "twice restores";
  app.selection.clear();
  app.selection.insert(4);  // no points: no box
  EXPECT_FALSE(compute_selection_bounds(app));
}

// A template's page backdrop under the dots (a filled rectangle over the
// whole 200 × 100 page, box (-1, -1)–(201, 101)) goes with an area only when
// the area holds its whole box or it is selected already; a filled shape
// smaller than the page keeps the ordinary rule.
TEST(AreaSelection, APageBackdropOnlyWhenCoveredWholeOrSelected) {
  enum class Shape { Rectangle, Ellipse, Lasso };
  struct Case {
    const char* name;
    Shape shape;
    std::vector<Vec2> area;  // two corners, or the lasso's points
    Vec2 fill_end;
    bool selected_before;
    std::vector<uint64_t> after;
  };
  // Round the page but for a thin notch up from the bottom into it.
  const std::vector<Vec2> notched{{-10, -10}, {210, -10}, {210, 110},
                                  {150, 110}, {150, 50},  {149, 110}, {-10, 110}};
  // In the notch case the four corners of the backdrop's box are inside the lasso, but the notch
  // cuts up through its bottom edge to (150, 50), so the box is not held whole. The ellipse round
  // the page does hold it: with radii 150 and 80, the corner (-1, -1) gives about 0.45 + 0.41,
  // under 1. The 150 × 90 shape does not fill the page, so touching it is enough.
  const Case cases[] = {
      {"rectangle over the dots", Shape::Rectangle, {{10, 10}, {70, 30}}, {200, 100}, false,
       {1, 2}},
      {"rectangle over the page", Shape::Rectangle, {{-5, -5}, {205, 105}}, {200, 100}, false,
       {1, 2, 3, 9}},
      {"rectangle, backdrop selected", Shape::Rectangle, {{10, 10}, {70, 30}}, {200, 100}, true,
       {1, 2, 9}},
      {"rectangle, smaller shape", Shape::Rectangle, {{10, 10}, {70, 30}}, {150, 90}, false,
       {1, 2, 9}},
      {"ellipse round the centre", Shape::Ellipse, {{40, 0}, {160, 100}}, {200, 100}, false,
       {2, 3}},
      {"ellipse round the page", Shape::Ellipse, {{-50, -30}, {250, 130}}, {200, 100}, false,
       {1, 2, 3, 9}},
      {"ellipse, backdrop selected", Shape::Ellipse, {{40, 0}, {160, 100}}, {200, 100}, true,
       {2, 3, 9}},
      {"lasso round the dots", Shape::Lasso, {{0, 0}, {120, 0}, {120, 100}, {0, 100}}, {200, 100},
       false, {1, 2, 3}},
      {"lasso round the page", Shape::Lasso, {{-10, -10}, {210, -10}, {210, 110}, {-10, 110}},
       {200, 100}, false, {1, 2, 3, 9}},
      {"lasso round the page with a notch", Shape::Lasso, notched, {200, 100}, false, {1, 2, 3}},
      {"lasso, backdrop selected", Shape::Lasso, {{0, 0}, {120, 0}, {120, 100}, {0, 100}},
       {200, 100}, true, {1, 2, 3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    three_dots(app);
    const Vec2 end = c.fill_end;
    // Four corner points with width 2 make a box that reaches 1 px past the shape on each side.
    Stroke fill{.id = 9,
                .points = {{{0, 0}, 2}, {{end.x, 0}, 2}, {end, 2}, {{0, end.y}, 2}},
                .color = {30, 40, 60, 255}};
    fill.fill = true;
    // Placed first in the layer, so it lies beneath the dots as a backdrop does.
    app.document.layers[0].strokes.insert(app.document.layers[0].strokes.begin(), fill);
    // The area below uses Replace, yet a backdrop selected beforehand stays selected when the area
    // touches it.
    if (c.selected_before) app.selection.insert(9);
    switch (c.shape) {
      case Shape::Rectangle:
        select_rectangle(app, c.area[0], c.area[1], SelectionMode::Replace);
        break;
      case Shape::Ellipse:
        select_ellipse(app, c.area[0], c.area[1], SelectionMode::Replace);
        break;
      case Shape::Lasso:
        select_lasso(app, c.area, SelectionMode::Replace);
        break;
    }
    EXPECT_EQ(selected(app), c.after);
  }
}

TEST(AreaSelection, HiddenLayerStillSelectsByBoxes) {
  App app;
  three_dots(app);
  // Selecting goes by boxes and does not ask whether the layer is shown, so the three dots are
  // still found.
  app.document.layers[0].visible = false;
  select_rectangle(app, {0, 0}, {200, 100}, SelectionMode::Replace);
  EXPECT_EQ(app.selection.size(), 3u);
}

}  // namespace
}  // namespace morv
