// handle_shortcuts on a plain App: the commands decided for a frame reach the
// App, the hooks and the dialogs in the right order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_dialogs.hpp"
#include "support/headless_imgui.hpp"
#include "support/temp_folder.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

// Builds one frame's input. Shift is stored twice, in each press and in the frame's held
// modifiers, while Ctrl is stored only in the frame. Alt has no parameter, so the tests of style
// chords set `keys.alt` on the result themselves.
FrameInput keys(std::vector<Key> pressed, bool ctrl = false, bool shift = false,
                bool focus = false) {
  FrameInput in;
  for (Key k : pressed) in.keys.presses.push_back({k, false, shift});
  in.keys.ctrl = ctrl;
  in.keys.shift = shift;
  in.keys.focus = focus;
  return in;
}

// A level two-point stroke at y = 10 from x to x + 20, so stroke(2, 40) runs from 40 to 60. Its
// base width of 4 is the value the style paste test later looks for to tell an untouched stroke
// from a restyled one.
Stroke stroke(uint64_t id, float x) {
  return Stroke{.id = id, .points = {{{x, 10}, 4}, {{x + 20, 10}, 4}}, .base_width = 4};
}

// Every hook writes one line into the log, as do the dialogs below.
void record_hooks(App& app, std::vector<std::string>& log) {
  // The lambdas keep a reference to `log`, so it must live for as long as the app may call a hook.
  // Each one replaces the app's own command: a logged action changes nothing in the document.
  CommandHooks& h = app.command_hooks;
  // The request is logged as its enum number, so the expected "reorder 1" and "reorder 3" depend
  // on the order of the values in ReorderRequest.
  h.reorder_element = [&log](App&, ReorderRequest r) {
    log.push_back("reorder " + std::to_string(static_cast<int>(r)));
  };
  h.commit_pen_path = [&log](App&, bool closed) {
    log.push_back(closed ? "commit closed" : "commit open");
  };
  h.invert_selection = [&log](App&) { log.push_back("invert"); };
  h.move_selection = [&log](App&, Vec2 d) {
    // The casts drop any fraction: a move of (10.0, 0.0) is logged as "move 10,0".
    log.push_back("move " + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
  };
  h.paste_clipboard_image = [&log](App&) { log.push_back("paste image"); };
  h.print_via_pdf = [&log](App&) { log.push_back("print"); };
}

// Answers every question with a cancel and notes it, with the number of
// strokes the document holds at that moment.
class RecordingDialogs final : public FileDialogs {
 public:
  // The app owns this object through a shared pointer, while the object only refers back to it, so
  // no ownership cycle arises. The stroke count is read when a dialog opens, not when this is
  // built.
  RecordingDialogs(const App& app, std::vector<std::string>& log) : app_(app), log_(log) {}
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override {
    log_.push_back("open, strokes " + std::to_string(app_.document.layers[0].strokes.size()));
    return {};
  }
  std::optional<std::string> save_file(const std::string& name,
                                       const std::vector<FileFilter>&) override {
    // Only the extension is logged, which tells the document save (.json) from the image export
    // (.png). The suggested name must contain a dot: without one, rfind gives npos and substr
    // throws.
    log_.push_back("save " + name.substr(name.rfind('.')));
    // An empty optional stands for a cancelled dialog, so the command has no path to write to.
    return {};
  }
  std::optional<std::string> pick_folder() override { return {}; }

 private:
  const App& app_;
  std::vector<std::string>& log_;
};

// The presses come as P, E, V, S, O, N, ], yet the log has to follow the commands' fixed order.
// New has no line of its own: it shows through the open dialog, which counts 0 strokes although
// the document started with one.
TEST(Shortcuts, DeferredCommandsRunAfterTheTableInTheirOwnOrder) {
  App app;
  std::vector<std::string> log;
  record_hooks(app, log);
  app.file_dialogs = std::make_shared<RecordingDialogs>(app, log);
  app.document.size = {8, 6};
  app.document.layers[0].strokes.push_back(stroke(1, 1));
  app.selection.insert(1);
  // Keys in an order unlike the commands', with Ctrl + ] from the table.
  handle_shortcuts(app, keys({Key::P, Key::E, Key::V, Key::S, Key::O, Key::N, Key::CloseBracket},
                             true));
  // New empties the document before Open asks; the empty element clipboard
  // hands the paste to the system clipboard.
  EXPECT_EQ(log, (std::vector<std::string>{"reorder 1", "open, strokes 0", "save .json",
                                           "paste image", "save .png", "print"}));
  // New removes the strokes but keeps the page size that was set before the keys.
  EXPECT_EQ(app.document.size, (Size2u{8, 6}));
}

// The counterpart of the paste above: with a stroke in the element clipboard, Ctrl+V adds it to
// the layer and the image hook stays silent. The paste must also leave Select as the current tool.
TEST(Shortcuts, PasteWithElementsNeverReachesTheSystemClipboard) {
  App app;
  std::vector<std::string> log;
  record_hooks(app, log);
  app.clipboard.strokes.push_back(stroke(1, 1));
  handle_shortcuts(app, keys({Key::V}, true));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u);
  EXPECT_EQ(app.tool, Tool::Select);
}

// Each case starts from one pen anchor and one stroke, selected or not, and compares the whole
// log, so an empty list means that no recorded hook ran.
TEST(Shortcuts, HooksReceiveWhatTheKeysAsk) {
  struct Case {
    const char* name;
    FrameInput input;
    bool selected;
    std::vector<std::string> log;
    size_t anchors_after;  // from one anchor
  };
  // Enter leaves its anchor in place because the recording hook stands in for the real commit and
  // clears nothing. Escape needs no hook and empties the list itself. Shift+Right gives a step of
  // 10, and without a selection Right moves nothing.
  const Case cases[] = {
      {"enter commits the open path", keys({Key::Enter}), false, {"commit open"}, 1},
      {"escape drops the anchors", keys({Key::Escape}), false, {}, 0},
      {"shift right", keys({Key::Right}, false, true), true, {"move 10,0"}, 1},
      {"right, nothing selected", keys({Key::Right}), false, {}, 1},
      // Delete empties the selection before the nudge would run.
      {"delete and right", keys({Key::Delete, Key::Right}), true, {}, 1},
      {"ctrl shift [", keys({Key::OpenBracket}, true, true), false, {"reorder 3"}, 1},
      {"ctrl shift i", keys({Key::I}, true, true), false, {"invert"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    std::vector<std::string> log;
    record_hooks(app, log);
    app.gesture.pen_anchors.push_back(Anchor{{5, 5}, {5, 5}, {5, 5}});
    app.document.layers[0].strokes.push_back(stroke(1, 1));
    if (c.selected) app.selection.insert(1);
    handle_shortcuts(app, c.input);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(app.gesture.pen_anchors.size(), c.anchors_after);
  }
}

// The running editor's hooks: the ordering keys and Enter reach the element
// commands themselves.
TEST(Shortcuts, OrderingKeysAndEnterReachTheElementCommands) {
  App app;
  // This reference stays valid only while no layer is added or removed. The commands used here
  // change strokes inside the layer.
  Layer& layer = app.document.layers[0];
  for (uint64_t id : {1, 2, 3}) {
    Stroke s = stroke(id, 1);
    // Depths 1, 2 and 3 give the stacking order. To the front must lift stroke 1 above 3, the
    // highest. To the back must then put it below 2, the lowest of the other two.
    s.z = static_cast<float>(id);
    layer.strokes.push_back(s);
  }
  app.selection.insert(1);
  handle_shortcuts(app, keys({Key::CloseBracket}, true, true));  // to the front
  EXPECT_GT(layer.strokes[0].z, 3.0f);
  handle_shortcuts(app, keys({Key::OpenBracket}, true, true));  // to the back
  EXPECT_LT(layer.strokes[0].z, 2.0f);

  // Two separate anchors make a path that can be committed. With the app's own hook in place,
  // Enter turns them into a stroke and empties the list, unlike in the recorded case above.
  app.gesture.pen_anchors = {Anchor{{5, 5}, {5, 5}, {5, 5}}, Anchor{{105, 5}, {105, 5}, {105, 5}}};
  handle_shortcuts(app, keys({Key::Enter}));
  EXPECT_TRUE(app.gesture.pen_anchors.empty());
  // Three strokes plus the committed path. The two ASSERTs stop the test before `back()` or the
  // optional would be read without a value.
  ASSERT_EQ(layer.strokes.size(), 4u);
  ASSERT_TRUE(layer.strokes.back().anchors.has_value());
  EXPECT_EQ(layer.strokes.back().anchors->anchors.size(), 2u);
  EXPECT_FALSE(layer.strokes.back().anchors->closed);
}

// Brackets step the eraser by 2 with a floor of 4, and the brush by 1 between 1 and 40. The sizes
// are whole numbers, which floats hold exactly, so they are compared with plain equality.
TEST(Shortcuts, SizeStepsAndToolKeys) {
  struct Case {
    const char* name;
    Tool tool;
    float brush, eraser;
    FrameInput input;
    Tool tool_after;
    float brush_after, eraser_after;
  };
  // Two rows fix an order within one frame. "down before up" goes 40, 39, 40; up first would stop
  // at the ceiling and end at 39. "the tool key first" switches to the eraser before the bracket
  // acts, so the eraser goes from 24 to 22 and the brush keeps its 6.
  const Case cases[] = {
      {"eraser down", Tool::Eraser, 6, 24, keys({Key::OpenBracket}), Tool::Eraser, 6, 22},
      {"eraser at its floor", Tool::Eraser, 6, 4, keys({Key::OpenBracket}), Tool::Eraser, 6, 4},
      {"brush at its ceiling", Tool::Brush, 40, 24, keys({Key::CloseBracket}), Tool::Brush, 40, 24},
      {"down before up", Tool::Brush, 40, 24, keys({Key::CloseBracket, Key::OpenBracket}),
       Tool::Brush, 40, 24},
      {"brush at its floor", Tool::Brush, 1, 24, keys({Key::OpenBracket}), Tool::Brush, 1, 24},
      {"the pixel eraser steps the brush", Tool::PixelEraser, 6, 24, keys({Key::CloseBracket}),
       Tool::PixelEraser, 7, 24},
      {"the tool key first", Tool::Brush, 6, 24, keys({Key::OpenBracket, Key::E}), Tool::Eraser, 6,
       22},
      {"ctrl e is no tool key", Tool::Brush, 6, 24, keys({Key::E}, true), Tool::Brush, 6, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = c.tool;
    app.brush_width = c.brush;
    app.eraser_size = c.eraser;
    app.document.size = {8, 6};
    app.file_dialogs.reset();  // Ctrl + E exports to a cancelled dialog
    handle_shortcuts(app, c.input);
    EXPECT_EQ(app.tool, c.tool_after);
    EXPECT_EQ(app.brush_width, c.brush_after);
    EXPECT_EQ(app.eraser_size, c.eraser_after);
  }
}

TEST(Shortcuts, ZoomStepsAboutTheCanvasCentreAndReset) {
  App app;
  app.canvas_rect = {{100, 50}, {900, 650}};
  app.document.size = {400, 200};
  app.view = {2.0f, {30, -40}, 0.7f};
  // The document point under the canvas centre (500, 350).
  const auto under_centre = [&] {
    // (400, 300) is the centre relative to the canvas corner, half of 800 × 600. Rotation is left
    // out: zooming about the centre keeps this unrotated value fixed too. At the start it gives
    // (370 / 2, 340 / 2) = (185, 170).
    return Vec2{(400 - app.view.pan.x) / app.view.zoom, (300 - app.view.pan.y) / app.view.zoom};
  };
  const Vec2 before = under_centre();
  handle_shortcuts(app, keys({Key::Equals}, true));
  // 2.0 × 1.2. To hold (185, 170) the pan has to become (-44, -108), since (400 + 44) / 2.4 is 185
  // again.
  EXPECT_FLOAT_EQ(app.view.zoom, 2.4f);
  EXPECT_NEAR(under_centre().x, before.x, 1e-3);
  EXPECT_NEAR(under_centre().y, before.y, 1e-3);
  handle_shortcuts(app, keys({Key::Minus}, true));
  EXPECT_FLOAT_EQ(app.view.zoom, 2.4f * 0.8333333f);

  app.view.zoom = 16.0f;
  const CanvasView at_limit = app.view;
  handle_shortcuts(app, keys({Key::Plus}, true, true));
  // The whole view is compared, so at the largest zoom the pan must not creep either.
  EXPECT_EQ(app.view, at_limit);

  handle_shortcuts(app, keys({Key::Num0}, true));
  // The reset centres the page at zoom 1: (800 - 400) / 2 and (600 - 200) / 2 both give 200. The
  // rotation of 0.7 stays.
  EXPECT_EQ(app.view, (CanvasView{1.0f, {200, 200}, 0.7f}));
}

// The shortcuts stay out of a text field's way, Ctrl+Z included: the field
// undoes its own typing.
TEST(Shortcuts, FocusedTextFieldKeepsItsClipboardKeys) {
  // The same keys run twice, and only the focus flag differs. The unfocused run proves that these
  // keys do act, without which the focused run could pass for the wrong reason.
  struct Case {
    const char* name;
    bool focus;
    size_t strokes_after;
    size_t clipboard_after;
  };
  for (const Case& c : {Case{"focused", true, 2, 0}, Case{"unfocused", false, 1, 1}}) {
    SCOPED_TRACE(c.name);
    App app;
    std::vector<std::string> log;
    record_hooks(app, log);
    const uint64_t layer = app.document.layers[0].id;
    // Added through the history, so that the Ctrl+Z at the end would have a step to take back.
    app.history.push_edit(app.document, AddStroke{layer, stroke(1, 1)});
    app.history.push_edit(app.document, AddStroke{layer, stroke(2, 40)});
    app.selection.insert(2);
    // Cut, then a paste and a style paste that must not land either.
    handle_shortcuts(app, keys({Key::X}, true, false, c.focus));
    app.copied_style = CopiedStyle{{255, 0, 0, 255}, 9.0f, false, std::nullopt};
    // Unfocused, the cut has removed stroke 2, so stroke 1 is the one left to receive the style.
    // It is then first in the layer, where its width is checked below.
    app.selection.insert(1);
    FrameInput paste_style = keys({Key::V}, true, false, c.focus);
    paste_style.keys.alt = true;
    handle_shortcuts(app, paste_style);
    EXPECT_EQ(app.document.layers[0].strokes.size(), c.strokes_after);
    EXPECT_EQ(app.clipboard.strokes.size(), c.clipboard_after);
    EXPECT_EQ(app.document.layers[0].strokes[0].base_width, c.focus ? 4.0f : 9.0f);
    if (c.focus) {
      // The element clipboard is still empty here, so a paste that got through would go to the
      // system clipboard and leave a line in the log.
      handle_shortcuts(app, keys({Key::V}, true, false, true));
      EXPECT_TRUE(log.empty()) << "no paste of any kind";
      handle_shortcuts(app, keys({Key::Z}, true, false, true));
      EXPECT_EQ(app.document.layers[0].strokes.size(), 2u) << "the document is not undone";
    }
  }
}

TEST(Shortcuts, StyleChordsLeaveTheElementClipboardAlone) {
  App app;
  app.document.layers[0].strokes.push_back(stroke(1, 1));
  app.selection.insert(1);
  FrameInput copy_style = keys({Key::C}, true);
  copy_style.keys.alt = true;
  handle_shortcuts(app, copy_style);
  ASSERT_TRUE(app.copied_style);
  EXPECT_TRUE(app.clipboard.empty());
  // Filled only now, after the copy was seen to leave it empty. If Ctrl+Alt+V also ran the plain
  // paste, the layer would hold two strokes.
  app.clipboard.strokes.push_back(stroke(5, 100));
  FrameInput paste_style = keys({Key::V}, true);
  paste_style.keys.alt = true;
  handle_shortcuts(app, paste_style);
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u) << "no element pasted";
}

// While a key is being rebound the frame's Ctrl+Z becomes the new binding.
TEST(Shortcuts, RebindingTakesTheKeysOfTheFrame) {
  morv::testing::TempFolder home;
  const FakeEnv env = home.home_env();
  morv::testing::HeadlessImGui gui;
  // Declared last and so destroyed first, while the environment, its temporary folder and the
  // ImGui context still exist.
  auto app = app_new(env, install_interface_fonts);
  const uint64_t layer = app->document.layers[0].id;
  app->history.push_edit(app->document, AddStroke{layer, stroke(1, 1)});
  app->rebinding_command = ShortcutCommand::ZoomIn;
  gui.frame([&] { app->update(keys({Key::Z}, true)); });
  EXPECT_EQ(app->document.layers[0].strokes.size(), 1u);
  // The capture lasts for one chord: it clears the request, which lets the same keys act as undo
  // in the next frame.
  EXPECT_FALSE(app->rebinding_command);
  gui.frame([&] { app->update(keys({Key::Z}, true)); });
  EXPECT_EQ(app->document.layers[0].strokes.size(), 0u) << "undoes again once captured";
}

}  // namespace
}  // namespace morv
