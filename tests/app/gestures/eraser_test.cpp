/*
 * Checks the eraser's two modes. Object mode collects the ids of the elements it touches in
 * gesture.eraser_marks and removes them whole at release; partial mode collects pointer positions
 * in gesture.eraser_path and cuts strokes there at release. The layer must stay as it was until
 * then. Some tests call route_eraser_tool directly, while others set app.tool and go through
 * route_canvas_pointer.
 */
#include "app/gestures/eraser.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using test::drag_frame;
using test::press_frame;
using test::release_frame;

// The language is global, so the destructor puts French back even when a failed ASSERT leaves the
// test early. It sets French whatever was active before.
struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

// A level stroke from (x0, y) to (x1, y), one point every 10 px, 4 wide.
Stroke level_stroke(uint64_t id, float x0, float x1, float y) {
  Stroke s{.id = id, .color = {200, 10, 10, 255}, .base_width = 4, .z = 7};
  // The end is included, so a stroke from 0 to 100 has 11 points; the partial erase test counts on
  // that.
  for (float x = x0; x <= x1; x += 10) s.points.push_back({{x, y}, 4});
  return s;
}

ImageItem image_at(uint64_t id, Vec2 pos, Vec2 size, float rot = 0.0f) {
  ImageItem item;
  item.id = id;
  item.pos = pos;
  item.size = size;
  item.rot = rot;
  return item;
}

// Oldest edit first. The text follows the current language, so the callers hold an EnglishScope.
std::vector<std::string> labels(const App& app) {
  std::vector<std::string> out;
  for (const Edit& e : app.history.undo_list) out.emplace_back(edit_label(e));
  return out;
}

// Object mode: texts by their grown box (empty corners too), images by
// their unrotated box grown likewise, only on the active layer (hidden or not).
TEST(Eraser, ObjectModeMarksByBoxes) {
  // Worked bounds: the five letters of size 20 are 5 * 0.55 * 20 = 55 wide, so the text ends at x
  // = 155 and its grown box at 160, which takes in 159. On the left the box begins at 95, so 94
  // misses. The image ends at 400 and its grown box at 405: that edge still counts, 405.5 does
  // not.
  struct Case {
    const char* name;
    Vec2 point;
    bool text;
    bool image;
  };
  // eraser_size 10: the boxes grow by 5.
  const Case cases[] = {
      {"text's empty corner", {100 + 5 * 0.55f * 20 + 4, 100 - 4}, true, false},
      {"just off the text", {94, 80}, false, false},
      {"rotated image, unrotated corner", {302, 202}, false, true},
      {"image edge grown", {405, 250}, false, true},
      {"beyond", {405.5f, 250}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.eraser_size = 10;
    app.document.layers = {Layer("A", 1), Layer("B", 2)};
    app.document.layers[0].visible = false;
    app.document.layers[0].texts = {TextItem{.id = 3, .pos = {100, 100}, .text = "Hello", .size = 20}};
    app.document.layers[0].images = {image_at(4, {300, 200}, {100, 100}, 0.7f)};
    // The same text at the same place on the other layer: marking it would mean that the search
    // had left the active layer.
    app.document.layers[1].texts = {TextItem{.id = 5, .pos = {100, 100}, .text = "Hello", .size = 20}};
    erase_at_point(app, c.point);
    EXPECT_EQ(app.gesture.eraser_marks.contains(3), c.text);
    EXPECT_EQ(app.gesture.eraser_marks.contains(4), c.image);
    EXPECT_FALSE(app.gesture.eraser_marks.contains(5));
  }
}

TEST(Eraser, ObjectModeRemovesEachKindWithItsOwnEdit) {
  EnglishScope english;
  App app;
  Layer& layer = app.document.layers[0];
  layer.strokes = {level_stroke(1, 0, 100, 10), level_stroke(2, 0, 100, 50),
                   level_stroke(3, 0, 100, 90)};
  layer.images = {image_at(4, {0, 200}, {50, 50}), image_at(5, {200, 200}, {50, 50})};
  const Layer before = layer;
  // The drag goes down from the third stroke to the first image.
  route_eraser_tool(app, press_frame({50, 90}), {});
  // The jump from y = 90 to y = 10 crosses stroke 2 at y = 50 without marking it: object mode
  // tests the sampled points, not the line between them.
  route_eraser_tool(app, drag_frame({50, 10}), {});
  route_eraser_tool(app, drag_frame({20, 220}), {});
  EXPECT_EQ(app.gesture.eraser_marks.size(), 3u);
  EXPECT_TRUE(app.history.undo_list.empty()) << "nothing changes before the release";
  route_eraser_tool(app, release_frame({20, 220}), {});
  EXPECT_TRUE(app.gesture.eraser_marks.empty());
  const Layer& after = app.document.layers[0];
  ASSERT_EQ(after.strokes.size(), 1u);
  EXPECT_EQ(after.strokes[0].id, 2u);
  ASSERT_EQ(after.images.size(), 1u);
  EXPECT_EQ(after.images[0].id, 5u);
  EXPECT_EQ(labels(app), (std::vector<std::string>{"Erase", "Delete image"}));
  const auto& removed = std::get<RemoveStrokes>(app.history.undo_list[0]).removed;
  ASSERT_EQ(removed.size(), 2u);
  // Indices are positions in the list before the removal, in ascending order, although the drag
  // met the third stroke first. The comparison after both undos needs the strokes back in their
  // old order.
  EXPECT_EQ(removed[0].index, 0u);
  EXPECT_EQ(removed[1].index, 2u);
  EXPECT_FALSE(app.status.message);
  app.undo();
  app.undo();
  EXPECT_EQ(app.document.layers[0], before);

  // A text alone: one edit of its own label.
  app.document.layers[0].texts = {TextItem{.id = 9, .pos = {500, 500}, .text = "x", .size = 10}};
  app.gesture.eraser_marks = {9};
  erase_marked_elements(app);
  EXPECT_EQ(labels(app).back(), "Delete text");
  EXPECT_TRUE(app.document.layers[0].texts.empty());
}

TEST(Eraser, PartialModeCutsStrokes) {
  EnglishScope english;
  App app;
  app.eraser_partial = true;
  app.eraser_size = 10;
  app.next_element_id = 100;
  Layer& layer = app.document.layers[0];
  // The eraser reaches 2 / 2 + 10 / 2 = 6 from the press, so just the middle point goes. The two
  // points left stand alone, and a piece of one point is dropped: the whole stroke disappears and
  // uses up no id.
  Stroke three{.id = 1, .points = {{{0, 0}, 2}, {{10, 0}, 2}, {{20, 0}, 2}}};
  // Fields set away from what a cut piece should have. Pieces inherit z, colour, width and tool,
  // but lose fill, gradient and anchors and become smooth, as the checks at the end show.
  Stroke shape = level_stroke(2, 0, 200, 50);
  shape.fill = true;
  shape.smooth = false;
  shape.tool = StrokeTool::Eraser;
  shape.gradient = Gradient{};
  shape.anchors = PenPath{};
  layer.strokes = {three, shape, level_stroke(3, 0, 100, 300)};
  layer.texts = {TextItem{.id = 4, .pos = {95, 45}, .text = "t", .size = 10}};
  const Layer before = layer;

  route_eraser_tool(app, press_frame({10, 0}), {});
  // A point is erased at exactly its half width plus half the eraser size.
  route_eraser_tool(app, drag_frame({100, 50 + 2 + 5}), {});
  EXPECT_EQ(app.gesture.eraser_path.size(), 2u);
  route_eraser_tool(app, release_frame({100, 57}), {});
  EXPECT_TRUE(app.gesture.eraser_path.empty());

  const Layer& after = app.document.layers[0];
  EXPECT_EQ(after.texts, before.texts);
  ASSERT_EQ(after.strokes.size(), 3u);
  // The untouched stroke moves to the front because the cut ones are taken out and their pieces
  // appended.
  EXPECT_EQ(after.strokes[0].id, 3u);
  const Stroke& left = after.strokes[1];
  const Stroke& right = after.strokes[2];
  EXPECT_EQ(left.id, 100u);
  EXPECT_EQ(right.id, 101u);
  EXPECT_EQ(app.next_element_id, 102u);
  EXPECT_EQ(left.points.size(), 10u);  // x = 0 … 90
  EXPECT_EQ(right.points.front().pos, (Vec2{110, 50}));
  for (const Stroke& s : {left, right}) {
    EXPECT_EQ(s.z, shape.z);
    EXPECT_EQ(s.color, shape.color);
    EXPECT_EQ(s.base_width, shape.base_width);
    EXPECT_EQ(s.tool, StrokeTool::Eraser);
    EXPECT_FALSE(s.fill);
    EXPECT_TRUE(s.smooth);
    EXPECT_FALSE(s.gradient);
    EXPECT_FALSE(s.anchors);
  }
  EXPECT_EQ(labels(app), (std::vector<std::string>{"Partial erase"}));
  app.undo();
  EXPECT_EQ(app.document.layers[0], before);
}

TEST(Eraser, PartialDragThatHitsNothingRecordsNothing) {
  App app;
  app.eraser_partial = true;
  app.document.layers[0].strokes = {level_stroke(1, 0, 100, 10)};
  route_eraser_tool(app, press_frame({500, 500}), {});
  route_eraser_tool(app, release_frame({500, 500}), {});
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.history.revision, 0u);
  // Ids are handed out only for pieces, so a miss must not advance the counter.
  EXPECT_EQ(app.next_element_id, 1u);
}

// A press starts afresh: marks and path of an earlier drag go.
TEST(Eraser, DragStartEmptiesMarksAndPath) {
  App app;
  app.tool = Tool::Eraser;
  app.gesture.eraser_marks = {77};
  app.gesture.eraser_path = {{1, 1}};
  // Nothing lies at (500, 500), so whatever remained in the marks or the path would come from the
  // earlier drag.
  route_canvas_pointer(app, press_frame({500, 500}), {}, {});
  EXPECT_TRUE(app.gesture.eraser_marks.empty());
  EXPECT_TRUE(app.gesture.eraser_path.empty());
  app.eraser_partial = true;
  route_canvas_pointer(app, press_frame({3, 4}), {}, {});
  EXPECT_EQ(app.gesture.eraser_path, (std::vector<Vec2>{{3, 4}}));
}

// A template's page: a filled rectangle under the whole page, with a
// banner stroke over it. An Eraser drag across the page, in either mode,
// takes the banner and leaves the page, unless the page is selected.
TEST(Eraser, LeavesThePageBackdropUnlessItIsSelected) {
  struct Case {
    const char* name;
    bool partial;
    bool page_selected;
  };
  const Case cases[] = {
      {"object mode", false, false},
      {"partial mode", true, false},
      {"object mode, page selected", false, true},
      {"partial mode, page selected", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = Tool::Eraser;
    app.eraser_partial = c.partial;
    app.eraser_size = 10;
    app.next_element_id = 10;
    app.document.size = {200, 100};
    Stroke page{.id = 1, .color = {20, 30, 90, 255}, .base_width = 1, .fill = true, .z = 0};
    for (Vec2 p : {Vec2{0, 0}, Vec2{200, 0}, Vec2{200, 100}, Vec2{0, 100}, Vec2{0, 0}}) {
      page.points.push_back({p, 1});
    }
    app.document.layers[0].strokes = {page, level_stroke(2, 20, 180, 50)};
    // Selecting the page makes it erasable but does not shield the rest: the banner, not selected,
    // is still taken.
    if (c.page_selected) app.selection.insert(1);
    // Down across the banner, and along the page's top edge.
    for (const CanvasResponse& r : {press_frame({100, 2}), drag_frame({100, 50}),
                                    drag_frame({100, 98}), drag_frame({5, 2}),
                                    release_frame({195, 2})}) {
      // In partial mode the page can be hit only near its corner points. The sample (5, 2) lies
      // about 5.39 from (0, 0), within the reach of 0.5 + 5 = 5.5, so an unselected page survives
      // by the rule and not by distance.
      route_canvas_pointer(app, r, {}, {});
    }
    const std::vector<Stroke>& strokes = app.document.layers[0].strokes;
    const bool page_kept = std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
      return s == page;
    });
    EXPECT_EQ(page_kept, !c.page_selected);
    // Pieces get new ids, so a missing id 2 means removed in object mode and cut in partial mode.
    const bool banner_whole = std::any_of(strokes.begin(), strokes.end(),
                                          [](const Stroke& s) { return s.id == 2; });
    EXPECT_FALSE(banner_whole);
  }
}

TEST(Eraser, LockedLayerRefusesTheDrag) {
  EnglishScope english;
  App app;
  app.tool = Tool::Eraser;
  app.document.layers[0].locked = true;
  app.document.layers[0].strokes = {level_stroke(1, 0, 100, 10)};
  // The press is right on the stroke, so without the lock this drag would remove it.
  route_canvas_pointer(app, press_frame({50, 10}), {}, {});
  route_canvas_pointer(app, release_frame({50, 10}), {}, {});
  EXPECT_EQ(app.status.message, "Layer locked: unlock it to edit.");
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u);
}

}  // namespace
}  // namespace morv
