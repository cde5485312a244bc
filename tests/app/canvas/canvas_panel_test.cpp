#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/app.hpp"
#include "app/canvas/canvas_input.hpp"
#include "app/canvas/canvas_text_atlas.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/view_actions.hpp"
#include "platform/gui/premultiplied_draw.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

// The canvas in a child region of `size` at (0, 0) of a 1100 × 700 display,
// optionally under a floating window covering (100, 100)–(400, 400).
struct Panel {
  Panel() { app.textures = store; }

  void frame(ImVec2 size = ImVec2(1000, 600), const FrameInput& input = {}) {
    gui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1100, 700));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::BeginChild("canvas", size, false,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
      show_canvas_panel(app, input);
      list = ImGui::GetWindowDrawList();
      ImGui::Text("interface text");
      ImGui::EndChild();
      ImGui::End();
      ImGui::PopStyleVar();
      if (covered) {
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("floating");
        ImGui::End();
      }
    });
  }
  void pointer(float x, float y, bool down = false) { gui.pointer(x, y, down); }

  testing::HeadlessImGui gui{1100, 700};
  App app;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  ImDrawList* list = nullptr;
  bool covered = false;
};

// The page at 100 %, centred, as the View menu's "100 %" shows it, for the
// tests that measure in page pixels.
void at_100(Panel& p) { reset_view_zoom(p.app); }

// The start-up page, 1280 × 800, is larger than the canvas: it shows whole,
// as Fit shows it, not run off the canvas at 100 %.
TEST(CanvasPanel, FittedOnceWhenLaidOut) {
  Panel p;
  p.frame(ImVec2(1, 600));
  EXPECT_FALSE(p.app.view_centred);
  EXPECT_EQ(p.app.view.pan, (Vec2{0, 0}));
  p.frame();
  EXPECT_TRUE(p.app.view_centred);
  EXPECT_EQ(p.app.canvas_rect, (ScreenRect{{0, 0}, {1000, 600}}));
  EXPECT_EQ(p.app.view.zoom, 0.95f * 0.75f);
  const ScreenRect box = p.app.document_screen_box;
  EXPECT_NEAR(box.height(), 570.0f, 0.01f);
  EXPECT_NEAR(box.min.x, 1000.0f - box.max.x, 0.01f) << "centred";
  EXPECT_NEAR(box.min.y, 600.0f - box.max.y, 0.01f) << "centred";

  p.app.view.pan = {5, 6};
  p.app.document = make_blank_document(300, 200);
  p.frame();
  EXPECT_EQ(p.app.view.pan, (Vec2{5, 6})) << "only an installed document is fitted";
}

// The window lays its panels out over its first frames: the page follows the
// canvas's size while it changes, unless the user moved the view; once the
// layout held still, a resize keeps the view.
TEST(CanvasPanel, TheStartUpPageFollowsTheFirstLayoutsOnly) {
  {
    Panel p;
    p.frame();
    EXPECT_EQ(p.app.view.zoom, 0.95f * 0.75f);
    p.frame(ImVec2(640, 400));
    EXPECT_EQ(p.app.view.zoom, 0.95f * 0.5f);
    EXPECT_NEAR(p.app.document_screen_box.min.x, 640.0f - p.app.document_screen_box.max.x,
                0.01f);
    p.frame(ImVec2(640, 400));
    p.frame(ImVec2(640, 400));
    p.frame();
    EXPECT_EQ(p.app.view.zoom, 0.95f * 0.5f) << "a resize once laid out keeps the view";
  }
  Panel p;
  p.frame();
  p.app.view.zoom = 2.0f;
  p.frame(ImVec2(640, 400));
  EXPECT_EQ(p.app.view.zoom, 2.0f) << "a view the user changed is kept";
}

// Whatever view the last document had and whatever the new one's size, an
// installed document shows whole, as Fit shows it, from the next frame on
// (also when the canvas changed size since the install).
TEST(CanvasPanel, AnInstalledDocumentIsShownFitted) {
  for (const Size2u size : {Size2u{1080, 1080}, Size2u{70, 46}, Size2u{16384, 16384}}) {
    SCOPED_TRACE(size.width);
    Panel p;
    p.frame();
    p.app.view = CanvasView{3.0f, {-900, 40}, 0.0f};
    (void)install_document(p.app, make_blank_document(size.width, size.height));
    p.frame(ImVec2(600, 600));
    const ScreenRect box = p.app.document_screen_box;
    EXPECT_NEAR(std::max(box.width(), box.height()), 570.0f, 0.01f);
    EXPECT_NEAR(box.min.x, 600.0f - box.max.x, 0.01f) << "centred";
    EXPECT_NEAR(box.min.y, 600.0f - box.max.y, 0.01f) << "centred";
  }
}

// The grid lies over the document's content: an opaque page covering the
// whole document (a template's background) no longer hides it.
TEST(CanvasPanel, TheGridIsDrawnOverTheDocument) {
  Panel p;
  p.app.document = make_blank_document(200, 100);
  p.app.document.layers[0].strokes = {
      Stroke{.id = 1,
             .points = {{{0, 0}, 0}, {{200, 0}, 0}, {{200, 100}, 0}, {{0, 100}, 0}, {{0, 0}, 0}},
             .color = {30, 41, 59, 255},
             .fill = true}};
  p.app.show_grid = true;
  p.frame();
  p.frame();
  const ImU32 grid = IM_COL32(0, 0, 0, 28), page = IM_COL32(30, 41, 59, 255);
  size_t last_page = 0, first_grid = SIZE_MAX;
  for (size_t i = 0; i < static_cast<size_t>(p.list->VtxBuffer.Size); ++i) {
    const ImU32 col = p.list->VtxBuffer[static_cast<int>(i)].col;
    if (col == page) last_page = i;
    if (col == grid) first_grid = std::min(first_grid, i);
  }
  ASSERT_GT(last_page, 0u) << "the page is drawn";
  ASSERT_NE(first_grid, SIZE_MAX) << "the grid is drawn";
  EXPECT_GT(first_grid, last_page);
}

// The draw list's vertices of one colour.
std::vector<ImVec2> vertices_in(const ImDrawList* list, ImU32 color) {
  std::vector<ImVec2> out;
  for (const ImDrawVert& v : list->VtxBuffer) {
    if (v.col == color) out.push_back(v.pos);
  }
  return out;
}

TEST(CanvasPanel, BackdropShadowAndPage) {
  Panel p;
  p.frame();
  p.app.view = CanvasView{0.5f, {100, 50}, 0.0f};
  p.app.document_background = {10, 20, 30, 255};
  p.frame();
  EXPECT_FALSE(vertices_in(p.list, IM_COL32(70, 70, 70, 255)).empty());
  const auto shadow = vertices_in(p.list, IM_COL32(0, 0, 0, 60));
  const auto page = vertices_in(p.list, IM_COL32(10, 20, 30, 255));
  ASSERT_FALSE(shadow.empty());
  ASSERT_FALSE(page.empty());
  // Anti-aliasing draws the solid part half a point inside the edge and a
  // transparent fringe of another colour outside.
  float shadow_max = 0, page_max = 0;
  for (const ImVec2& v : shadow) shadow_max = std::max(shadow_max, v.x);
  for (const ImVec2& v : page) page_max = std::max(page_max, v.x);
  EXPECT_NEAR(page_max, 100 + 640 - 0.5f, 0.01f);
  EXPECT_NEAR(shadow_max, page_max + 3, 0.01f);
  EXPECT_EQ(p.app.document_screen_box, (ScreenRect{{100, 50}, {740, 450}}));
}

TEST(CanvasPanel, WheelPansOnlyWhereTheCanvasShowsAndFromTheNextFrame) {
  Panel p;
  p.covered = true;
  FrameInput wheel;
  wheel.scroll_delta = {0, 50};
  p.pointer(200, 200);
  p.frame();
  at_100(p);
  p.frame(ImVec2(1000, 600), wheel);
  EXPECT_EQ(p.app.view.pan, (Vec2{-140, -100}));

  p.pointer(700, 450);
  p.frame();
  p.frame(ImVec2(1000, 600), wheel);
  EXPECT_EQ(p.app.view.pan, (Vec2{-140, -50}));
  // The frame of the gesture still drew with the old view.
  EXPECT_EQ(p.app.document_screen_box.min, (Vec2{-140, -100}));
  p.frame();
  EXPECT_EQ(p.app.document_screen_box.min, (Vec2{-140, -50}));
}

// A pan frame keeps the whole gesture from the tool: no stroke, no lock
// message, not even on the release; with a text field focused the Brush runs.
TEST(CanvasPanel, SpaceDragPansUnlessATextFieldHasTheKeyboard) {
  struct Case {
    bool focus;
    bool locked;
    Vec2 pan;
    bool grabbing;
    size_t strokes;
    bool lock_message;
  };
  const Case cases[] = {
      {false, false, {-110, -80}, true, 0, false},
      {false, true, {-110, -80}, true, 0, false},
      {true, false, {-140, -100}, false, 1, false},
      {true, true, {-140, -100}, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "focus " << c.focus << " locked " << c.locked);
    Panel p;
    p.app.document.layers[0].locked = c.locked;
    FrameInput space;
    space.space_down = true;
    space.keys.focus = c.focus;
    p.pointer(500, 300);
    p.frame();
    at_100(p);
    p.pointer(500, 300, true);
    p.frame(ImVec2(1000, 600), space);
    p.pointer(520, 310, true);
    p.frame(ImVec2(1000, 600), space);
    p.pointer(530, 320, true);
    p.frame(ImVec2(1000, 600), space);
    EXPECT_EQ(p.app.view.pan, c.pan);
    EXPECT_EQ(p.app.frame_output.cursor == PointerCursor::Grabbing, c.grabbing);
    p.pointer(530, 320, false);
    p.frame(ImVec2(1000, 600), space);
    EXPECT_EQ(p.app.document.layers[0].strokes.size(), c.strokes);
    EXPECT_EQ(p.app.status.message.has_value(), c.lock_message);
  }
}

// Space pressed in the middle of a stroke pans the view, and the release
// while it is held still ends the stroke: it is kept, as one undo step.
TEST(CanvasPanel, AStrokeReleasedDuringSpaceIsCommitted) {
  Panel p;
  FrameInput space;
  space.space_down = true;
  p.pointer(500, 300);
  p.frame();
  at_100(p);
  p.pointer(500, 300, true);
  p.frame();
  p.pointer(540, 330, true);
  p.frame();
  p.pointer(580, 360, true);
  p.frame();
  p.pointer(600, 370, true);
  p.frame(ImVec2(1000, 600), space);
  EXPECT_EQ(p.app.view.pan, (Vec2{-120, -90})) << "the held drag pans";
  p.pointer(600, 370, false);
  p.frame(ImVec2(1000, 600), space);
  p.frame();
  ASSERT_EQ(p.app.document.layers[0].strokes.size(), 1u);
  EXPECT_GE(p.app.document.layers[0].strokes[0].points.size(), 2u);
  p.app.undo();
  EXPECT_TRUE(p.app.document.layers[0].strokes.empty());
}

// The text atlas is made only once the document holds text, and the frame
// that first shows a text uploads its glyphs, not an empty atlas.
TEST(CanvasPanel, TextAtlasComesWithTheFirstText) {
  Panel p;
  p.app.document = make_blank_document(200, 100);
  p.frame();
  p.frame();
  EXPECT_EQ(p.store->upload_count(kDocumentTextAtlas), 0u);
  p.app.document.layers[0].texts = {TextItem{.id = 1, .pos = {10, 10}, .text = "Ab", .size = 20}};
  p.frame();
  const FakeTextureStore::Upload* atlas = p.store->last_upload(kDocumentTextAtlas);
  ASSERT_TRUE(atlas);
  EXPECT_TRUE(std::any_of(atlas->premultiplied.begin(), atlas->premultiplied.end(),
                          [](uint8_t b) { return b != 0; }))
      << "the glyphs laid out in the frame are in its atlas";
}

TEST(CanvasPanel, PremultipliedDrawsSitInOneClippedBracket) {
  Panel p;
  p.app.document = make_blank_document(200, 100);
  p.app.document.layers[0].texts = {TextItem{.id = 1, .pos = {10, 10}, .text = "Ab", .size = 20}};
  p.app.document.layers[0].strokes = {
      Stroke{.id = 2, .points = {{{0, 0}, 4}, {{50, 50}, 4}}, .color = {9, 9, 9, 255}}};
  p.frame();
  at_100(p);
  // The first frame at 100 % lays the glyphs out at its size, the next draws
  // them from the atlas.
  p.frame();
  p.frame();
  const auto atlas = p.store->find(kDocumentTextAtlas);
  ASSERT_TRUE(atlas);
  const ImTextureID atlas_id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas->handle));
  bool inside = false, saw_text = false;
  int brackets = 0;
  const ImDrawCmd* last_drawn = nullptr;
  for (const ImDrawCmd& cmd : p.list->CmdBuffer) {
    if (cmd.UserCallback == premultiplied_blend_callback()) {
      EXPECT_FALSE(inside);
      inside = true;
      ++brackets;
      continue;
    }
    if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
      EXPECT_TRUE(inside);
      inside = false;
      continue;
    }
    if (cmd.ElemCount == 0) continue;
    last_drawn = &cmd;
    if (cmd.TextureId == atlas_id) {
      saw_text = true;
      EXPECT_TRUE(inside);
      // Clipped to the document box within the canvas.
      EXPECT_EQ(cmd.ClipRect.x, 400);
      EXPECT_EQ(cmd.ClipRect.w, 350);
    }
  }
  EXPECT_TRUE(saw_text);
  EXPECT_FALSE(inside);
  EXPECT_GE(brackets, 1);
  // The interface text comes last, on the toolkit's own font, outside.
  ASSERT_NE(last_drawn, nullptr);
  EXPECT_EQ(last_drawn->TextureId, ImGui::GetIO().Fonts->TexID);
}

}  // namespace
}  // namespace morv
