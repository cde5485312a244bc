/*
 * Runs the floating text field in a headless ImGui and checks how it is placed, when it takes
 * typing and what ends an edit. The Editor fixture opens the edit with a text tool click, then
 * draws one frame per call; input queued in ImGui is seen by the next frame. Several checks need
 * more than one frame, because the focus and the window's size settle a frame late.
 */
#include "app/canvas/canvas_text_editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "app/gestures/text_tool.hpp"
#include "imgui_internal.h"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

// The editor alone over an empty screen, for a text placed at (100, 50).
struct Editor {
  // The click creates the item and starts its edit, so a test begins with a blank text already
  // being edited.
  Editor() { text_tool_click(app, {100, 50}); }
  void frame(const FrameInput& input = {}) {
    gui.frame([&] { show_canvas_text_editor(app, input, view); });
  }
  // at() throws once the item has been dropped, so tests that expect its removal look at the
  // layer's list instead.
  TextItem& item() { return app.document.layers[0].texts.at(0); }
  ImGuiWindow* window() {
    // The window name is built from the item's id, and the lookup gives null until a frame has
    // created that window.
    return ImGui::FindWindowByName(("##text_editor_" + std::to_string(item().id)).c_str());
  }

  testing::HeadlessImGui gui{1000, 600};
  App app;
  ViewTransform view;
};

FrameInput escape_input() {
  FrameInput input;
  input.keys.presses.push_back(KeyPress{.key = Key::Escape});
  return input;
}

TEST(CanvasTextEditor, FieldSizeFollowsTheItemNotTheZoom) {
  struct Case {
    float size;
    float want;
  };
  // The size is held between 12 and 48: 8 is raised, 30 passes through and 200 is cut.
  for (const Case c : {Case{8, 12}, Case{30, 30}, Case{200, 48}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(text_editor_font_size(TextItem{.size = c.size}), c.want);
  }
  EXPECT_EQ(text_editor_rows("one line"), 4);
  EXPECT_EQ(text_editor_rows("1\n2\n3\n4\n5"), 5);
}

TEST(CanvasTextEditor, AsksForTheItemsFamilyBetweenFrames) {
  Editor e;
  e.item().font_family = "Nowhere Sans";
  e.item().italic = true;
  e.frame();
  e.frame();
  // Two frames ran, yet the family is listed once: asking again must not pile up duplicates.
  EXPECT_EQ(e.app.frame_output.ui_families_wanted, std::vector<std::string>{"Nowhere Sans"});
  EXPECT_TRUE(e.app.gesture.text_edit.active()) << "the interface face stands in";
}

TEST(CanvasTextEditor, FloatsAtTheItemsAnchorWhateverTheView) {
  Editor e;
  const ViewTransform views[] = {
      {{0, 0}, 1.0f, 0.0f}, {{30, -20}, 2.0f, 0.0f}, {{300, 100}, 0.5f, 0.7f}};
  for (const ViewTransform& v : views) {
    e.view = v;
    e.frame();
    ASSERT_TRUE(e.app.gesture.text_edit.active()) << "editing survives the first frame";
    e.frame();  // an auto-sized area takes its size from the frame before
    const Vec2 anchor = v.doc_to_screen({100, 50});
    ASSERT_NE(e.window(), nullptr);
    EXPECT_NEAR(e.window()->Pos.x, anchor.x, 0.5f);
    EXPECT_NEAR(e.window()->Pos.y, anchor.y, 0.5f);
    EXPECT_NEAR(e.window()->ContentSize.x, kTextEditorWidth, 0.5f);
  }
}

TEST(CanvasTextEditor, TypingBumpsTheRevisionOncePerFrameAndEscapeKeepsTheText) {
  Editor e;
  e.frame();
  e.frame();  // the focus requested in the first frame is taken
  e.frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the shortcuts leave the keys to the field";
  uint64_t revision = e.app.history.revision;
  // One character per frame makes three revisions; the three queued together below arrive in one
  // frame and make one.
  for (char c : std::string("abc")) {
    ImGui::GetIO().AddInputCharacter(c);
    e.frame();
  }
  EXPECT_EQ(e.item().text, "abc");
  EXPECT_EQ(e.app.history.revision, revision + 3);
  revision = e.app.history.revision;
  for (char c : std::string("xyz")) ImGui::GetIO().AddInputCharacter(c);
  e.frame();
  EXPECT_EQ(e.item().text, "abcxyz");
  EXPECT_EQ(e.app.history.revision, revision + 1);

  e.frame(escape_input());
  EXPECT_FALSE(e.app.gesture.text_edit.active());
  EXPECT_EQ(e.item().text, "abcxyz");
  EXPECT_TRUE(e.app.selection.contains(e.item().id));
}

TEST(CanvasTextEditor, AClickElsewhereEndsEditingOnceTheFocusIsLost) {
  Editor e;
  e.frame();
  e.frame();
  ImGui::GetIO().AddInputCharacter('Q');
  e.frame();
  ASSERT_EQ(e.item().text, "Q");
  // Press and release are separate frames, well away from the field at (100, 50). The typed Q must
  // outlive the edit.
  e.gui.pointer(800, 500, true);
  e.frame();
  e.gui.pointer(800, 500, false);
  e.frame();
  EXPECT_FALSE(e.app.gesture.text_edit.active());
  EXPECT_EQ(e.item().text, "Q");
}

TEST(CanvasTextEditor, AnotherActiveLayerEndsTheEditAndDropsABlankItem) {
  Editor e;
  e.frame();
  // A copy of the layer under another id and without texts, so the edited item is not on the layer
  // that becomes active.
  Layer other = e.app.document.layers[0];
  other.id = 99;
  other.texts.clear();
  e.app.document.layers.push_back(other);
  e.app.document.active_layer = 1;
  e.frame();
  EXPECT_FALSE(e.app.gesture.text_edit.active());
  EXPECT_TRUE(e.app.document.layers[0].texts.empty());
  // The edit ended with nothing typed, so the item's creation must leave the undo list too, or
  // undoing would appear to do nothing.
  EXPECT_TRUE(e.app.history.undo_list.empty()) << "no empty Text step remains";
}

}  // namespace
}  // namespace morv
