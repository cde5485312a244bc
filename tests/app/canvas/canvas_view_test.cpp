#include "app/canvas/canvas_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "app/canvas/pointer_tracker.hpp"

namespace morv {
namespace {

TEST(CanvasView, MappingBothWays) {
  const Vec2 o{100, 50};
  // Angle exactly 0: exact results, no trigonometry.
  const ViewTransform flat{o, 0.3f, 0.0f};
  EXPECT_EQ(flat.doc_to_screen({10, 7}), (Vec2{o.x + 10 * 0.3f, o.y + 7 * 0.3f}));
  EXPECT_EQ(flat.screen_to_doc({103, 50}), (Vec2{3 / 0.3f, 0}));

  const ViewTransform quarter{o, 2.0f, std::numbers::pi_v<float> / 2};
  const Vec2 s = quarter.doc_to_screen({10, 0});
  EXPECT_NEAR(s.x, o.x, 1e-5);
  EXPECT_NEAR(s.y, o.y + 20, 1e-5);
  const Vec2 back = quarter.screen_to_doc(s);
  EXPECT_NEAR(back.x, 10, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);

  const ViewTransform nan{o, 1.0f, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_TRUE(std::isnan(nan.doc_to_screen({1, 1}).x));
  EXPECT_TRUE(std::isnan(nan.screen_to_doc({1, 1}).y));
}

TEST(CanvasView, DocumentBoxIgnoresNaN) {
  const ScreenRect box =
      document_box(ViewTransform{{5, 6}, 2.0f, std::numbers::pi_v<float>}, {10, 4});
  EXPECT_NEAR(box.min.x, -15, 1e-4);
  EXPECT_NEAR(box.max.y, 6, 1e-4);
  // An infinite zoom makes some corners NaN (0 × ∞); the others still count.
  const ScreenRect nan =
      document_box(ViewTransform{{5, 6}, std::numeric_limits<float>::infinity(), 0.0f}, {10, 4});
  EXPECT_FALSE(std::isnan(nan.min.x));
  EXPECT_FALSE(std::isnan(nan.max.y));
}

// The document point under the screen point p.
Vec2 under(const CanvasView& v, Vec2 canvas_min, Vec2 p) {
  return {(p.x - canvas_min.x - v.pan.x) / v.zoom, (p.y - canvas_min.y - v.pan.y) / v.zoom};
}

TEST(CanvasView, ScrollThenZoomAboutThePointer) {
  const Vec2 cmin{0, 40};
  const Vec2 p{300, 200};
  struct Case {
    const char* name;
    CanvasView start;
    Vec2 scroll;
    float factor;
    std::optional<Vec2> hover;
    float zoom;
  };
  const Case cases[] = {
      {"at the upper limit", {16.0f, {-37.25f, 11.5f}}, {}, 1.5f, p, 16.0f},
      {"pinch to the lower limit", {0.05f, {10, 20}}, {}, 0.01f, p, 0.01f},
      {"scroll first, then zoom", {1.0f, {10, 20}}, {5, -7}, 2.0f, p, 2.0f},
      {"no hover position: the zoom is dropped",
       {1.0f, {10, 20}},
       {5, -7},
       2.0f,
       std::nullopt,
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasView v = c.start;
    CanvasView scrolled = c.start;
    scrolled.pan = scrolled.pan + c.scroll;
    apply_scroll_and_zoom(v, cmin, c.scroll, c.factor, c.hover);
    EXPECT_EQ(v.zoom, c.zoom);
    if (c.zoom == c.start.zoom) {
      EXPECT_EQ(v.pan, scrolled.pan);
      continue;
    }
    // The point under the pointer after the scroll stays under it.
    const Vec2 before = under(scrolled, cmin, p), after = under(v, cmin, p);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
  }
}

// Frames of pointer input → the signals. Positions are x only (y = 0).
struct Step {
  float x;
  bool primary = false;
  bool secondary = false;
  uint16_t clicks = 0;
  bool away = false;  // over another window
};

std::vector<CanvasResponse> run(std::initializer_list<Step> steps) {
  PointerTracker tracker;
  std::vector<CanvasResponse> out;
  for (const Step& s : steps) {
    PointerSample sample;
    sample.pos = Vec2{s.x, 0};
    sample.down = {s.primary, s.secondary, false};
    sample.hovered = !s.away;
    sample.primary_click_count = s.clicks;
    out.push_back(tracker.update(sample));
  }
  return out;
}

TEST(PointerTracker, PressMoveReleaseSequences) {
  // A release within the drag threshold is a click and no drag.
  auto r = run({{0}, {0, true, false, 1}, {5, true}, {5}});
  EXPECT_TRUE(r[1].pointer_down);
  EXPECT_FALSE(r[2].dragged);
  EXPECT_TRUE(r[3].clicked);
  EXPECT_FALSE(r[3].drag_stopped || r[3].dragged || r[3].pointer_down);

  // The first drag frame reports started and dragged together; the release
  // frame stops the drag without a click.
  r = run({{0}, {0, true, false, 1}, {8, true}, {10, true}, {10}});
  EXPECT_TRUE(r[2].drag_started && r[2].dragged);
  EXPECT_EQ(r[2].drag_delta, (Vec2{8, 0}));
  EXPECT_FALSE(r[3].drag_started);
  EXPECT_EQ(r[3].drag_delta, (Vec2{2, 0}));
  EXPECT_TRUE(r[4].drag_stopped);
  EXPECT_FALSE(r[4].dragged || r[4].clicked);
  EXPECT_EQ(r[4].press_origin, (Vec2{0, 0}));

  // A double click is also a click.
  r = run({{0}, {0, true, false, 1}, {0}, {0, true, false, 2}, {0}});
  EXPECT_TRUE(r[2].clicked && !r[2].double_clicked);
  EXPECT_TRUE(r[4].clicked && r[4].double_clicked);

  // The secondary button drags too, and clicks as a secondary click.
  r = run({{0}, {0, false, true}, {20, false, true}, {20}});
  EXPECT_TRUE(r[2].dragged);
  EXPECT_TRUE(r[3].drag_stopped);
  r = run({{0}, {0, false, true}, {0}});
  EXPECT_TRUE(r[2].secondary_clicked && !r[2].clicked);

  // A button pressed elsewhere and moved onto the canvas is not its press.
  r = run({{0, true, false, 1, true}, {10, true}, {10}});
  EXPECT_FALSE(r[1].pointer_down || r[1].dragged || r[2].clicked);
}

TEST(PointerTracker, LongTouchAndHover) {
  PointerTracker tracker;
  PointerSample s;
  s.pos = Vec2{4, 4};
  s.hovered = true;
  s.touch = true;
  s.down = {true, false, false};
  EXPECT_FALSE(tracker.update(s).long_touched);
  s.time = 0.6;
  EXPECT_TRUE(tracker.update(s).long_touched);
  s.time = 0.7;
  EXPECT_FALSE(tracker.update(s).long_touched);
  s.down = {};
  EXPECT_FALSE(tracker.update(s).clicked);  // a long touch is not also a click

  s.hovered = false;
  const CanvasResponse away = tracker.update(s);
  EXPECT_FALSE(away.hovered);
  EXPECT_FALSE(away.hover_pos);
}

}  // namespace
}  // namespace morv
