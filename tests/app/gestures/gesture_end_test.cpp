// Every gesture, and every field of the gesture state held alone, × every
// interruption: after end_gestures (through each of its callers) no gesture
// state is left, the document is the one the gesture's own end would have
// left or the one it started from (and counts as saved as that one would),
// and the canvas draws no overlay that neither of those would draw.
#include "app/gestures/gesture_end.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_overlays.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/history_jump.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/files/autosave.hpp"
#include "app/gestures/gesture_state.hpp"
#include "app/gestures/pen_tool.hpp"
#include "app/gestures/text_tool.hpp"
#include "app/gestures/transform_handles.hpp"
#include "app/tool_actions.hpp"
#include "support/document_diff.hpp"
#include "editing/pen_path.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

constexpr uint64_t kPenStroke = 10;
constexpr uint64_t kPlainStroke = 11;
constexpr uint64_t kFilledShape = 12;
constexpr uint64_t kImage = 13;

Stroke plain_stroke(uint64_t id, std::vector<Vec2> at) {
  Stroke s;
  s.id = id;
  s.z = static_cast<double>(id);
  s.color = {10, 20, 30, 255};
  s.base_width = 6.0f;
  for (Vec2 p : at) s.points.push_back({p, 6.0f});
  return s;
}

// 400 × 300, two layers, two animation frames, a guide. On the first layer:
// a pen stroke, a plain stroke, a filled rectangle, an image, pixels.
Document fixture() {
  Document doc = make_blank_document(400, 300);
  doc.layers.emplace_back("B", 2);
  doc.next_layer_id = 3;
  Layer& a = doc.layers[0];
  const std::vector<Anchor> anchors = {Anchor{{100, 100}, {100, 100}, {140, 60}},
                                       Anchor{{200, 100}, {160, 60}, {200, 100}}};
  Stroke pen = plain_stroke(kPenStroke, flatten_pen_path(anchors, false));
  pen.anchors = PenPath{anchors, false};
  a.strokes.push_back(pen);
  a.strokes.push_back(plain_stroke(kPlainStroke, {{100, 200}, {150, 210}, {200, 200}}));
  Stroke shape =
      build_shape_stroke(ShapeKind::Rectangle, {250, 150}, {350, 250}, {0, 0, 200, 255}, 2, true, 4);
  shape.id = kFilledShape;
  shape.z = 12.0;
  a.strokes.push_back(shape);
  ImageItem image;
  image.id = kImage;
  image.z = 13.0;
  image.pos = {250, 40};
  image.size = {100, 80};
  image.pixels = make_pixels(4, 4, std::vector<uint8_t>(64, 200));
  a.images.push_back(image);
  for (int32_t y = 100; y < 140; ++y) {
    for (int32_t x = 40; x < 90; ++x) a.raster.set_pixel(x, y, pack_rgba(200, 30, 30, 255));
  }
  doc.frames = {{doc.layers, 100}, {doc.layers, 100}};
  doc.guides.push_back({true, 380.0f});
  return doc;
}

// The canvas as the panel drives it: samples through the App's pointer
// tracker, the guide step, then the tool.
struct Canvas {
  App& app;
  double time = 0.0;

  ViewTransform view() const { return view_transform_of(app.view, app.canvas_rect); }
  CanvasResponse sample(Vec2 doc, bool down, uint16_t clicks = 0, FrameInput input = {}) {
    PointerSample s;
    s.pos = view().doc_to_screen(doc);
    s.down[0] = down;
    s.hovered = true;
    s.primary_click_count = clicks;
    s.time = time += 0.02;
    input.time = s.time;
    const CanvasResponse r = app.canvas_pointer.update(s);
    if (!run_guide_step(app, r, view())) route_canvas_pointer(app, r, input, view());
    return r;
  }
  // Pressed at `from`, moved past the drag threshold and on to `to`, held.
  void hold_drag(Vec2 from, Vec2 to) {
    sample(from, true, 1);
    for (int i = 1; i <= 4; ++i) sample(from + (to - from) * (static_cast<float>(i) / 4.0f), true);
  }
  void release(Vec2 at) { sample(at, false); }
  void click(Vec2 at, uint16_t count = 1) {
    sample(at, true, count);
    sample(at, false);
  }
};

void select_only(App& app, uint64_t id) {
  app.selection.clear();
  app.selection.insert(id);
}

struct Gesture {
  const char* name;
  // Begins the gesture and leaves it going.
  std::function<void(App&, Canvas&)> start;
  // How the gesture ends by itself; none: it has no end that commits.
  std::function<void(App&, Canvas&)> finish;
};

std::vector<Gesture> gestures() {
  auto release_at = [](Vec2 p) { return [p](App&, Canvas& c) { c.release(p); }; };
  return {
      {"path drag",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         ASSERT_TRUE(begin_path_edit(app, kPenStroke));
         c.hold_drag({100, 100}, {120, 160});
       },
       release_at({120, 160})},
      {"path drag back where it began",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         ASSERT_TRUE(begin_path_edit(app, kPenStroke));
         c.hold_drag({100, 100}, {120, 160});
         c.sample({100, 100}, true);
       },
       release_at({100, 100})},
      {"pen anchors",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Pen);
         c.click({60, 250});
         c.click({120, 260});
       },
       nullptr},
      {"handle drag",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         select_only(app, kPlainStroke);
         const auto corners = compute_rotation_handle(app, c.view());
         ASSERT_TRUE(corners);
         const Vec2 grab = c.view().screen_to_doc((*corners)[2]);
         c.hold_drag(grab, grab + Vec2{40, 30});
         ASSERT_TRUE(app.gesture.transform_drag);
       },
       release_at({240, 240})},
      {"marquee",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         c.hold_drag({30, 30}, {230, 240});
         ASSERT_TRUE(app.gesture.marquee);
       },
       release_at({230, 240})},
      {"lasso",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         app.selection_shape = SelectionShape::Lasso;
         c.hold_drag({30, 30}, {230, 240});
         ASSERT_FALSE(app.gesture.lasso_points.empty());
       },
       release_at({230, 240})},
      {"selection move",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         c.hold_drag({150, 210}, {170, 260});
         ASSERT_TRUE(app.gesture.selection_drag);
       },
       release_at({170, 260})},
      {"shape",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Ellipse);
         c.hold_drag({40, 200}, {90, 280});
         ASSERT_TRUE(app.gesture.pending_shape);
       },
       release_at({90, 280})},
      {"gradient",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Gradient);
         select_only(app, kFilledShape);
         c.hold_drag({250, 150}, {350, 250});
         ASSERT_TRUE(app.gesture.gradient_drag_start);
       },
       release_at({350, 250})},
      {"measure",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Measure);
         c.hold_drag({40, 40}, {200, 90});
         ASSERT_TRUE(app.gesture.measurement);
       },
       nullptr},
      {"smudge",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Smudge);
         c.hold_drag({50, 110}, {120, 130});
       },
       release_at({120, 130})},
      {"eraser marks",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Eraser);
         c.hold_drag({150, 170}, {150, 230});
         ASSERT_FALSE(app.gesture.eraser_marks.empty());
       },
       release_at({150, 230})},
      {"partial eraser",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Eraser);
         app.eraser_partial = true;
         c.hold_drag({150, 170}, {150, 230});
         ASSERT_FALSE(app.gesture.eraser_path.empty());
       },
       release_at({150, 230})},
      {"live stroke",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Brush);
         c.hold_drag({40, 260}, {200, 280});
         ASSERT_TRUE(app.gesture.stroke_capture.stroke);
       },
       release_at({200, 280})},
      {"pixel stroke",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::PixelBrush);
         c.hold_drag({40, 260}, {200, 280});
         ASSERT_FALSE(app.gesture.stroke_before_tiles.empty());
       },
       release_at({200, 280})},
      {"text editing",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Text);
         c.click({60, 250});
         ASSERT_TRUE(app.gesture.text_edit.active());
         for (TextItem& t : app.document.layers[0].texts) {
           if (t.id == *app.gesture.text_edit.text_id) t.text = "typed";
         }
       },
       [](App& app, Canvas&) { end_text_edit(app); }},
      {"guide drag",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         c.hold_drag({380, 60}, {330, 60});
         ASSERT_TRUE(app.gesture.guide_drag.active());
       },
       release_at({330, 60})},
      {"crop rectangle",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         select_only(app, kImage);
         start_crop_mode(app);
         c.hold_drag({260, 50}, {320, 100});
         ASSERT_TRUE(app.gesture.crop_rect);
       },
       release_at({320, 100})},
      {"retouch rectangle",
       [](App& app, Canvas& c) {
         choose_tool(app, Tool::Select);
         select_only(app, kImage);
         start_retouch_mode(app, RetouchMode::SkinSmoothing);
         c.hold_drag({260, 50}, {320, 100});
         ASSERT_TRUE(app.gesture.retouch_rect);
       },
       release_at({320, 100})},
  };
}

FrameInput escape_input() {
  FrameInput input;
  input.keys.presses.push_back(KeyPress{.key = Key::Escape});
  return input;
}

struct Interruption {
  const char* name;
  std::function<void(App&, Canvas&)> run;
};

std::vector<Interruption> interruptions() {
  return {
      {"another document",
       [](App& app, Canvas&) { (void)install_document(app, make_blank_document(400, 300)); }},
      {"tool change",
       [](App& app, Canvas&) { choose_tool(app, app.tool == Tool::Hand ? Tool::Select : Tool::Hand); }},
      {"undo", [](App& app, Canvas&) { app.undo(); }},
      // A paste or an import that lands while the pointer is held.
      {"picture added",
       [](App& app, Canvas&) { add_image_element(app, 2, 2, std::vector<uint8_t>(16, 200)); }},
      {"redo", [](App& app, Canvas&) { app.redo(); }},
      {"history jump", [](App& app, Canvas&) { jump_to_history(app, 0); }},
      {"active layer",
       [](App& app, Canvas&) { apply_name_click(app, NameClick{1, app.document.layers[1].id}, {}); }},
      {"frame switch", [](App& app, Canvas&) { switch_animation_frame(app, 1); }},
      // The canvas panel's frame: the tool's own Escape, then the end of the
      // rest. The pointer is still held.
      {"Escape",
       [](App& app, Canvas& c) {
         CanvasResponse still;
         still.hovered = true;
         still.hover_pos = c.view().doc_to_screen({10, 10});
         route_canvas_pointer(app, still, escape_input(), c.view());
         end_gestures(app);
       }},
  };
}

std::unique_ptr<App> prepared_app() {
  auto app = std::make_unique<App>();
  (void)install_document(*app, fixture());
  app->canvas_rect = {{0, 0}, {1000, 800}};
  // The page clear of the rulers' bands.
  app->view.pan = {100, 100};
  app->show_rulers = true;
  app->clone_source = Vec2{60, 110};
  // A step to undo or jump over whatever the gesture records, saved.
  add_stroke_element(*app, plain_stroke(0, {{20, 280}, {60, 290}}));
  app->saved_revision = app->history.revision;
  return app;
}

std::vector<OverlayStep> overlay_steps(const App& app) {
  OverlayFrame frame;
  frame.view = view_transform_of(app.view, app.canvas_rect);
  frame.canvas_rect = app.canvas_rect;
  frame.document_box = document_box(frame.view, app.document.size);
  std::vector<OverlayStep> steps;
  for (const OverlayShape& s : build_canvas_overlays(app, frame)) steps.push_back(s.step);
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  return steps;
}

TEST(EndGestures, EveryGestureByEveryInterruption) {
  for (const Gesture& g : gestures()) {
    for (const Interruption& i : interruptions()) {
      SCOPED_TRACE(std::string(g.name) + " × " + i.name);
      auto app = prepared_app();
      Canvas canvas{*app};
      g.start(*app, canvas);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_TRUE(gesture_in_progress(*app));
      const bool held = app->canvas_pointer.dragging();
      i.run(*app, canvas);

      // The same gesture ended by itself, then the same interruption; and
      // the interruption alone.
      auto ended = prepared_app();
      Canvas ended_canvas{*ended};
      g.start(*ended, ended_canvas);
      if (g.finish) g.finish(*ended, ended_canvas);
      i.run(*ended, ended_canvas);
      auto untouched = prepared_app();
      Canvas untouched_canvas{*untouched};
      i.run(*untouched, untouched_canvas);

      EXPECT_FALSE(gesture_in_progress(*app));
      const bool as_ended = app->document == ended->document &&
                            app->history.undo_list.size() == ended->history.undo_list.size();
      const bool as_untouched = app->document == untouched->document &&
                                app->history.undo_list.size() ==
                                    untouched->history.undo_list.size();
      EXPECT_TRUE(as_ended || as_untouched)
          << "ended: " << testing::document_difference(app->document, ended->document)
          << "; untouched: " << testing::document_difference(app->document, untouched->document);
      // A document left as it was counts as saved exactly as it would have.
      EXPECT_EQ(has_unsaved_changes(*app),
                has_unsaved_changes(as_untouched ? *untouched : *ended));
      std::vector<OverlayStep> allowed = overlay_steps(*ended);
      for (OverlayStep s : overlay_steps(*untouched)) allowed.push_back(s);
      for (OverlayStep s : overlay_steps(*app)) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), s), allowed.end())
            << "overlay step " << static_cast<int>(s);
      }

      // The rest of the press begins nothing.
      if (!held) continue;
      const Document after = app->document;
      canvas.sample({300, 280}, true);
      canvas.release({300, 280});
      EXPECT_FALSE(gesture_in_progress(*app));
      EXPECT_EQ(testing::document_difference(app->document, after), "");
    }
  }
}

// A held value for each type of field of the gesture state: a field of a
// new type needs its line here before the table below can hold it.
template <class T>
void hold(std::optional<T>& v) {
  v.emplace();
}
template <class T>
void hold(std::vector<T>& v) {
  v.emplace_back();
}
void hold(std::unordered_set<uint64_t>& v) { v.insert(kPlainStroke); }
void hold(Vec2& v) { v = {5, 5}; }
void hold(bool& v) { v = true; }
void hold(GuideDrag& v) { v = {GuideDrag::Kind::New, 0, 50.0f, true}; }
void hold(StrokeCapture& v) { v.stroke.emplace(); }
void hold(TextEditState& v) { v.text_id = kImage; }
void hold(StrokeTiles& v) {
  v.tiles[TileKey{0, 0}] = nullptr;
  v.layer_id = 1;
}
void hold(LiveStrokeMesh& v) {
  v.vertices.push_back({1, 1});
  v.meshed_points = 1;
}

// "marquee" out of the compiler's name of the field type.
template <class Field>
std::string field_name() {
  const std::string_view f = __PRETTY_FUNCTION__;
  const std::string_view key = "GestureState::";
  const size_t at = f.find(key);
  if (at == std::string_view::npos) return std::string(f);
  const std::string_view rest = f.substr(at + key.size());
  return std::string(rest.substr(0, rest.find_first_of(",>; ]")));
}

// Each field of the gesture state held alone, × every interruption: the
// field is a gesture in progress (a working value excepted), and the
// interruption leaves the whole state as it started and none in progress.
TEST(EndGestures, EveryGestureFieldByEveryInterruption) {
  for_each_gesture_field([](auto field) {
    using F = decltype(field);
    for (const Interruption& i : interruptions()) {
      SCOPED_TRACE(field_name<F>() + " × " + i.name);
      auto app = prepared_app();
      Canvas canvas{*app};
      hold(app->gesture.*F::member);
      ASSERT_FALSE(app->gesture == GestureState{});
      EXPECT_EQ(gesture_in_progress(*app), F::end != GestureEnd::Scratch);
      i.run(*app, canvas);
      EXPECT_FALSE(gesture_in_progress(*app));
      EXPECT_TRUE(app->gesture == GestureState{});
    }
  });
}

// Undo during a held path drag: the drag is one step, undone; the stroke's
// points are those of its anchors, and the rest of the drag moves nothing.
TEST(EndGestures, UndoDuringAHeldPathDragLeavesPointsMatchingTheAnchors) {
  auto app = prepared_app();
  Canvas canvas{*app};
  const Document before = app->document;
  const size_t steps = app->history.undo_list.size();
  choose_tool(*app, Tool::Select);
  ASSERT_TRUE(begin_path_edit(*app, kPenStroke));
  canvas.hold_drag({100, 100}, {120, 160});
  app->undo();
  EXPECT_EQ(app->history.undo_list.size(), steps);
  EXPECT_EQ(testing::document_difference(app->document, before), "");
  const Stroke& pen = app->document.layers[0].strokes[0];
  ASSERT_TRUE(pen.anchors);
  std::vector<StrokePoint> expected;
  for (Vec2 p : flatten_pen_path(pen.anchors->anchors, pen.anchors->closed)) {
    expected.push_back({p, pen.base_width});
  }
  EXPECT_EQ(pen.points, expected);
  canvas.sample({150, 200}, true);
  canvas.release({150, 200});
  EXPECT_EQ(testing::document_difference(app->document, before), "");
  ASSERT_EQ(app->history.redo_list.size(), 1u) << "the drag is the step taken back";
}

}  // namespace
}  // namespace morv
