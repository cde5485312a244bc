// The overlays, guides and Eraser inside whole canvas frames on a headless
// toolkit: what the frame order and the draw list must show.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/canvas/canvas_input.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/view_actions.hpp"
#include "imgui_internal.h"
#include "platform/gui/premultiplied_draw.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

// The canvas fills a 1000 × 600 window at (0, 0); the view is centred on the
// first frame (a 1280 × 800 document: origin (−140, −100)).
struct Panel {
  Panel() {
    app.textures = store;
    frame();
  }
  void frame(const FrameInput& input = {}) {
    gui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1000, 600));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      show_canvas_panel(app, input);
      list = ImGui::GetWindowDrawList();
      ImGui::End();
      ImGui::PopStyleVar();
    });
  }
  // A drag from a to b in four pointer steps, released under `release_input`.
  void drag(Vec2 a, Vec2 b, const FrameInput& release_input = {}) {
    gui.pointer(a.x, a.y, false);
    frame();
    for (int i = 0; i <= 4; ++i) {
      const Vec2 p = a + (b - a) * (static_cast<float>(i) / 4.0f);
      gui.pointer(p.x, p.y, true);
      frame();
    }
    gui.pointer(b.x, b.y, false);
    frame(release_input);
    frame();
  }

  testing::HeadlessImGui gui{1000, 600};
  App app;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  ImDrawList* list = nullptr;
};

// Document (x, y) on the screen of the centred view.
Vec2 screen(float x, float y) { return {x - 140.0f, y - 100.0f}; }

TEST(CanvasAidsPanel, EraserReleasedDuringSpaceStillErases) {
  Panel p;
  p.app.tool = Tool::Eraser;
  p.app.document.layers[0].strokes = {
      Stroke{.id = 1, .points = {{{300, 300}, 4}, {{500, 300}, 4}}}};
  FrameInput space;
  space.space_down = true;
  p.drag(screen(400, 250), screen(400, 350), space);
  EXPECT_TRUE(p.app.document.layers[0].strokes.empty());
  EXPECT_TRUE(p.app.gesture.eraser_marks.empty());
  p.app.undo();
  EXPECT_EQ(p.app.document.layers[0].strokes.size(), 1u);
}

// A guide pulled out of the top ruler takes the drag from the Brush.
TEST(CanvasAidsPanel, APulledGuideDrawsNoStroke) {
  Panel p;
  p.app.show_rulers = true;
  // At 100 %, the page starting fitted: 100 screen points down the canvas
  // are 100 page pixels.
  p.frame();
  reset_view_zoom(p.app);
  p.drag({500, 5}, {500, 200});
  EXPECT_TRUE(p.app.document.layers[0].strokes.empty());
  ASSERT_EQ(p.app.document.guides.size(), 1u);
  EXPECT_FALSE(p.app.document.guides[0].vertical);
  EXPECT_FLOAT_EQ(p.app.document.guides[0].pos, 300.0f);
  p.drag({500, 300}, {600, 300});
  EXPECT_EQ(p.app.document.layers[0].strokes.size(), 1u);
}

// Overlay shapes sit in the premultiplied bracket with edges fading to
// transparent black; the measurement label's glyphs are drawn outside it.
TEST(CanvasAidsPanel, OverlayShapesPremultipliedAndTextStraight) {
  Panel p;
  p.app.tool = Tool::Measure;
  p.app.gesture.measurement = PointSpan{{300, 300}, {420, 300}};
  p.app.show_rulers = true;
  p.frame();
  const ImVec2 white = p.list->_Data->TexUvWhitePixel;
  bool inside = false, saw_glyph = false, saw_green_shape = false;
  for (const ImDrawCmd& cmd : p.list->CmdBuffer) {
    if (cmd.UserCallback == premultiplied_blend_callback()) {
      inside = true;
      continue;
    }
    if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
      inside = false;
      continue;
    }
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImDrawVert& v = p.list->VtxBuffer[static_cast<int>(
          cmd.VtxOffset + p.list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])];
      const bool glyph = v.uv.x != white.x || v.uv.y != white.y;
      if (v.col == IM_COL32(40, 200, 160, 255)) {
        if (glyph) {
          saw_glyph = true;
          EXPECT_FALSE(inside);
        } else {
          saw_green_shape = true;
          EXPECT_TRUE(inside);
        }
      }
      if (inside && !glyph && (v.col & IM_COL32_A_MASK) == 0) {
        EXPECT_EQ(v.col, 0u);
      }
    }
  }
  EXPECT_TRUE(saw_glyph);
  EXPECT_TRUE(saw_green_shape);
  EXPECT_FALSE(inside);
}

}  // namespace
}  // namespace morv
