/*
 * Checks the canvas overlay that draws grid, rulers and guides, and the pointer step that creates,
 * moves and removes guides. The drawing tests build an App and an OverlayFrame, let an add
 * function append shapes to an OverlayList and compare them by index, so the order of appending is
 * part of what they pin. The guide tests feed run_guide_step one synthetic frame at a time, press,
 * then drag, then release. Between calls the drag lives in app.gesture.guide_drag, and the tests
 * expect the document and its history to change at the release.
 */
#include "app/canvas/rulers_guides.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using Kind = OverlayShape::Kind;
using test::drag_frame;
using test::press_frame;
using test::release_frame;

// Switches the texts to English for one test. Restoring French in the destructor matters because
// an ASSERT_ macro leaves the test by returning, and other tests compare French messages.
struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

constexpr ScreenRect kCanvas{{0, 0}, {1000, 600}};

OverlayFrame frame_of(const App& app, ViewTransform view) {
  OverlayFrame f;
  f.view = view;
  f.canvas_rect = kCanvas;
  f.document_box = document_box(view, app.document.size);
  return f;
}

size_t count_kind(const OverlayList& list, Kind kind) {
  return static_cast<size_t>(
      std::count_if(list.begin(), list.end(), [&](const OverlayShape& s) { return s.kind == kind; }));
}

TEST(Grid, LinesAtEveryStepOverThePage) {
  App app;
  app.show_grid = true;
  app.grid_step = 25;
  for (float rotation : {0.0f, 0.7f}) {
    OverlayList list;
    add_grid(app, frame_of(app, {{10, 20}, 0.5f, rotation}), list);
    ASSERT_EQ(list.size(), 52u + 33u);
    const ViewTransform view{{10, 20}, 0.5f, rotation};
    // The last vertical line is x = 1275, the last horizontal one y = 800.
    EXPECT_EQ(list[51].a, view.doc_to_screen({1275, 0}));
    EXPECT_EQ(list[84].b, view.doc_to_screen({1280, 800}));
    EXPECT_EQ(list[0].stroke, kGridLine);
    if (rotation == 0.0f) {
      // The clip is the page on screen: 10 + 1280 × 0.5 = 650 and 20 + 800 × 0.5 = 420. It is
      // checked only unrotated, where the page is an upright rectangle.
      EXPECT_EQ(list[0].clip, (ScreenRect{{10, 20}, {650, 420}}));
    }
  }
  // Steps of zero or below would never reach the far edge, so no line is drawn at all.
  for (float step : {0.0f, -25.0f}) {
    app.grid_step = step;
    OverlayList list;
    add_grid(app, frame_of(app, {}), list);
    EXPECT_TRUE(list.empty());
  }
  // A step too small to advance the walk still ends it.
  app.grid_step = 1e-30f;
  OverlayList tiny;
  add_grid(app, frame_of(app, {}), tiny);
  // At most 65536 lines per direction: with 1e-30 a running float sum stops growing far short of
  // the page's edge, so the count itself has to be bounded.
  EXPECT_LE(tiny.size(), 2u * 65536u);
}

// The step is in document units, and the tested values put ticks 100 to 200 screen points apart:
// 50 × 4 = 200, 10 × 16 = 160, 1000 × 0.1 = 100.
TEST(Rulers, TickStepFollowsTheZoom) {
  const std::pair<float, float> cases[] = {{1.0f, 100}, {2.0f, 50},  {4.0f, 50},
                                           {0.1f, 1000}, {16.0f, 10}, {0.5f, 200}};
  for (const auto& [zoom, step] : cases) EXPECT_EQ(ruler_tick_step(zoom), step) << zoom;
}

TEST(Rulers, BandsTicksLabelsAndCorner) {
  App app;
  app.document.size = {300, 200};
  app.show_rulers = true;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    OverlayFrame f = frame_of(app, {{50, 40}, 1.0f, 0.0f});
    f.dark_theme = dark;
    OverlayList list;
    add_rulers(app, f, list);
    const Rgba band = dark ? kRulerBandDark : kRulerBandLight;
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0].a, (Vec2{0, 0}));
    EXPECT_EQ(list[0].b, (Vec2{1000, 18}));
    EXPECT_EQ(list[0].fill, band);
    EXPECT_EQ(list[0].width, 0.0f);
    EXPECT_EQ(list[1].b, (Vec2{18, 600}));
    // No tick before 0 or past the far edge, though the canvas goes on.
    std::vector<std::string> labels;
    for (const OverlayShape& s : list) {
      if (s.kind != Kind::Text) continue;
      labels.push_back(s.text);
      EXPECT_EQ(s.stroke, dark ? kRulerLabelDark : kRulerLabelLight);
      EXPECT_EQ(s.font_size, 9.0f);
    }
    // The top ruler's labels come first, 0 to 300 for the width of 300, then the left ruler's, 0
    // to 200 for the height of 200; both ends carry a tick.
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "100", "200", "300", "0", "100", "200"}));
    const OverlayShape& first_tick = list[2];
    // Document x 0 lands at 50, the pan. The tick covers the lower 9.9 of the band's 18 points,
    // ending on its inner edge, and its label follows as the next shape, 2 points to the right.
    EXPECT_EQ(first_tick.a, (Vec2{50, 8.1f}));
    EXPECT_EQ(first_tick.b, (Vec2{50, 18}));
    EXPECT_EQ(list[3].a, (Vec2{52, 1}));
    const size_t n = list.size();
    EXPECT_EQ(list[n - 3].b, (Vec2{18, 18}));
    EXPECT_EQ(list[n - 3].fill, band);
    EXPECT_EQ(list[n - 2].a, (Vec2{0, 18}));
    EXPECT_EQ(list[n - 1].b, (Vec2{18, 600}));
  }
  // Ticks under a band's corner are left out: the document's 0 at x = 10.
  OverlayList hidden;
  add_rulers(app, frame_of(app, {{10, 40}, 1.0f, 0.0f}), hidden);
  // At pan x 10 the top ruler's 0 falls under the 18-point corner, leaving 100, 200 and 300; the
  // left ruler starts at y = 40 and keeps its three.
  EXPECT_EQ(count_kind(hidden, Kind::Text), 3u + 3u);

  OverlayList turned;
  add_rulers(app, frame_of(app, {{50, 40}, 1.0f, 0.1f}), turned);
  EXPECT_TRUE(turned.empty());
}

// A ruler-pulled guide or a grabbed one follows the pointer from the first
// drag frame; the press's own position decides where the drag began.
TEST(Guides, WhereADragStarts) {
  struct Case {
    const char* name;
    Tool tool;
    Vec2 press;
    bool taken;
    GuideDrag::Kind kind;
    bool vertical;
    uint64_t index;
  };
  const Case cases[] = {
      {"top ruler", Tool::Brush, {300, 10}, true, GuideDrag::Kind::New, false, 0},
      {"left ruler", Tool::Brush, {10, 300}, true, GuideDrag::Kind::New, true, 0},
      {"corner, brush", Tool::Brush, {10, 10}, false, GuideDrag::Kind::None, false, 0},
      {"corner, select near a guide", Tool::Select, {12, 10}, true, GuideDrag::Kind::Move, true, 1},
      {"select, earlier of two near", Tool::Select, {500, 62}, true, GuideDrag::Kind::Move, false,
       2},
      {"brush near a guide", Tool::Brush, {500, 62}, false, GuideDrag::Kind::None, false, 0},
      {"select away from guides", Tool::Select, {500, 300}, false, GuideDrag::Kind::None, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.show_rulers = true;
    app.canvas_rect = kCanvas;
    app.tool = c.tool;
    // Order matters: the expected index is the place in this list. The press at y 62 is 2 from the
    // guide at 60 and 1 from that at 63, yet index 2 is taken, because the first guide within
    // reach wins over the nearest.
    app.document.guides = {{false, 400}, {true, 14}, {false, 60}, {false, 63}};
    const ViewTransform view{{0, 0}, 1.0f, 0.0f};
    // The pointer has already moved 5 down when the drag is recognised. Which guide or ruler is
    // hit follows from press_origin, while the position comes from the current pointer: a press at
    // y 62 grabs the guide at 60 and puts it at 67.
    CanvasResponse r = press_frame(c.press + Vec2{0, 5});
    r.press_origin = c.press;
    EXPECT_EQ(run_guide_step(app, r, view), c.taken);
    EXPECT_EQ(app.gesture.guide_drag.kind, c.kind);
    if (c.kind == GuideDrag::Kind::None) continue;
    EXPECT_EQ(app.gesture.guide_drag.vertical, c.vertical);
    EXPECT_EQ(app.gesture.guide_drag.index, c.index);
    EXPECT_EQ(app.gesture.guide_drag.position, c.vertical ? c.press.x : c.press.y + 5);
  }
}

TEST(Guides, AClickIsNoDrag) {
  App app;
  app.show_rulers = true;
  app.canvas_rect = kCanvas;
  EXPECT_FALSE(run_guide_step(app, test::click_frame({300, 10}), {}));
  EXPECT_FALSE(app.gesture.guide_drag.active());
}

// The release adds, moves or removes; only a new guide beyond the page goes
// silently. The page's far edge counts as inside.
TEST(Guides, ReleaseInsideOrOutsideThePage) {
  EnglishScope english;
  struct Case {
    const char* name;
    bool move;
    Vec2 release;
    std::vector<ManualGuide> guides;
    const char* message;
  };
  const Case cases[] = {
      {"new at the bottom edge", false, {500, 800}, {{false, 30}, {false, 800}}, "Guide added (drag onto a ruler to remove it)."},
      {"new just beyond", false, {500, 800.01f}, {{false, 30}}, nullptr},
      {"moved inside", true, {500, 250}, {{false, 250}}, nullptr},
      {"moved back where it was", true, {500, 30}, {{false, 30}}, nullptr},
      {"moved outside", true, {500, -1}, {}, "Guide removed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.show_rulers = true;
    app.tool = Tool::Select;
    app.canvas_rect = {{0, 0}, {1000, 900}};
    app.document.guides = {{false, 30}};
    const ViewTransform view{{0, 0}, 1.0f, 0.0f};
    // y 31 is one point from the guide at 30 and grabs it; y 5 is on the top ruler and pulls a new
    // one.
    CanvasResponse press = press_frame(c.move ? Vec2{500, 31} : Vec2{500, 5});
    ASSERT_TRUE(run_guide_step(app, press, view));
    EXPECT_TRUE(run_guide_step(app, drag_frame(c.release), view));
    const uint64_t revision = app.history.revision;
    EXPECT_TRUE(run_guide_step(app, release_frame(c.release), view));
    EXPECT_FALSE(app.gesture.guide_drag.active());
    EXPECT_EQ(app.document.guides, c.guides);
    // Every change is one "Guide" step that undo takes back and redo makes again.
    const bool changed = c.guides != std::vector<ManualGuide>{{false, 30}};
    EXPECT_EQ(app.history.revision, revision + (changed ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(app.status.message, c.message);
    } else {
      EXPECT_FALSE(app.status.message);
    }
    ASSERT_EQ(app.history.undo_list.size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(edit_label(app.history.undo_list.back()), "Guide");
      app.undo();
      EXPECT_EQ(app.document.guides, (std::vector<ManualGuide>{{false, 30}}));
      app.redo();
      EXPECT_EQ(app.document.guides, c.guides);
    }
  }
}

// A guide added, moved or removed is its own step: undoing a whole-document
// edit made before or after it never takes the guide along, and redo brings
// every step back. The flips leave horizontal guides where they are.
TEST(Guides, NoUndoOfAWholeDocumentEditTakesAGuideChangeAlong) {
  struct Case {
    const char* name;
    Vec2 press, release;
    std::vector<ManualGuide> after;
  };
  const std::vector<ManualGuide> before{{false, 30}};
  const Case cases[] = {
      {"added", {500, 5}, {500, 200}, {{false, 30}, {false, 200}}},
      {"moved", {500, 31}, {500, 250}, {{false, 250}}},
      {"removed", {500, 31}, {500, -1}, {}},
  };
  for (const Case& c : cases) {
    for (const bool flip_first : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (flip_first ? ", flip first" : ", flip after"));
      App app;
      app.show_rulers = true;
      app.tool = Tool::Select;
      app.canvas_rect = {{0, 0}, {1000, 900}};
      app.document.guides = before;
      const ViewTransform view{{0, 0}, 1.0f, 0.0f};
      auto flip = [&] {
        flip_document(app, true);
        finish_long_job(app);
      };
      // An ASSERT_ inside a lambda returns from the lambda only, so after a failed press the case
      // still runs on to its other checks.
      auto change_guide = [&] {
        ASSERT_TRUE(run_guide_step(app, press_frame(c.press), view));
        run_guide_step(app, drag_frame(c.release), view);
        run_guide_step(app, release_frame(c.release), view);
      };
      if (flip_first) {
        flip();
        change_guide();
        app.undo();  // the guide's step
        EXPECT_EQ(app.document.guides, before);
        app.undo();  // the flip
        EXPECT_EQ(app.document.guides, before);
        app.redo();
        app.redo();
      } else {
        change_guide();
        flip();
        app.undo();  // the flip
      }
      EXPECT_EQ(app.document.guides, c.after);
      // In both orders the guide's step is on top here: the flip lies below it, or has just been
      // undone.
      EXPECT_EQ(edit_label(app.history.undo_list.back()), "Guide");
    }
  }
}

// The rulers off or the view turned: no guide interaction, and a drag in
// progress waits, neither moved nor ended, until the step runs again.
TEST(Guides, ADragWaitsWhileTheStepDoesNotRun) {
  App app;
  app.show_rulers = true;
  app.canvas_rect = kCanvas;
  const ViewTransform view{{0, 0}, 1.0f, 0.0f};
  const ViewTransform turned{{0, 0}, 1.0f, 0.2f};
  EXPECT_FALSE(run_guide_step(app, press_frame({300, 5}), turned));
  EXPECT_FALSE(app.gesture.guide_drag.active());

  ASSERT_TRUE(run_guide_step(app, press_frame({300, 5}), view));
  EXPECT_FALSE(run_guide_step(app, drag_frame({300, 100}), turned));
  app.show_rulers = false;
  EXPECT_FALSE(run_guide_step(app, release_frame({300, 100}), view));
  // Still the y of the press: neither the drag to 100 in the turned view nor the release with the
  // rulers off was taken in.
  EXPECT_EQ(app.gesture.guide_drag.position, 5.0f);
  EXPECT_TRUE(app.document.guides.empty());
  app.show_rulers = true;
  EXPECT_TRUE(run_guide_step(app, drag_frame({300, 120}), view));
  EXPECT_TRUE(run_guide_step(app, release_frame({300, 120}), view));
  EXPECT_EQ(app.document.guides, (std::vector<ManualGuide>{{false, 120}}));
}

TEST(Guides, DrawnAtEveryRotationWithTheMovedOneAtItsPlaceToo) {
  App app;
  app.document.guides = {{true, 100}, {false, 50}};
  const ViewTransform turned{{20, 30}, 2.0f, 0.3f};
  OverlayList list;
  add_guides(app, frame_of(app, turned), list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].a, turned.doc_to_screen({100, 0}));
  EXPECT_EQ(list[0].b, turned.doc_to_screen({100, 800}));
  EXPECT_EQ(list[1].b, turned.doc_to_screen({1280, 50}));
  EXPECT_EQ(list[0].stroke, stored_guide_color());
  EXPECT_EQ(list[0].width, 1.0f);
  EXPECT_EQ(list[0].clip, kCanvas);

  // The fields are kind, index, position and vertical: guide 0 on its way to x = 300. The stored
  // guide stays at 100 and the dragged one is appended as a third line.
  app.gesture.guide_drag = {GuideDrag::Kind::Move, 0, 300, true};
  list.clear();
  add_guides(app, frame_of(app, turned), list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].a, turned.doc_to_screen({100, 0}));
  EXPECT_EQ(list[2].a, turned.doc_to_screen({300, 0}));
  EXPECT_EQ(list[2].stroke, kDraggedGuide);
  EXPECT_EQ(list[2].width, 1.5f);
}

// Opening or creating a document during a guide drag ends the drag: its
// release touches none of the new document's guides.
TEST(Guides, InstallingADocumentCancelsTheDrag) {
  App app;
  app.show_rulers = true;
  app.tool = Tool::Select;
  app.canvas_rect = kCanvas;
  app.document.guides = {{false, 30}};
  const ViewTransform view{{0, 0}, 1.0f, 0.0f};
  ASSERT_TRUE(run_guide_step(app, press_frame({500, 31}), view));
  Document next = make_blank_document(400, 300);
  next.guides = {{false, 10}, {true, 20}};
  (void)install_document(app, std::move(next));
  app.canvas_rect = kCanvas;
  app.view = {};
  const uint64_t revision = app.history.revision;
  // Had the drag survived, this release at y -50, off the page, would have removed guide 0 of the
  // new document.
  EXPECT_FALSE(run_guide_step(app, release_frame({500, -50}), view));
  EXPECT_EQ(app.document.guides, (std::vector<ManualGuide>{{false, 10}, {true, 20}}));
  EXPECT_EQ(app.history.revision, revision);
  EXPECT_FALSE(app.status.message);
}

}  // namespace
}  // namespace morv
