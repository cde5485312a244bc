// The canvas's backdrop, page shadow and page give the same pixels when
// what an upright opaque page hides of the first two is left out, on a real
// OpenGL context: pages inside the canvas, past its edges, at fractional
// places and zooms, a page of a few pixels, and those that keep the whole
// backdrop (turned, translucent, on a canvas between pixels). Runs
// only when MORV_GL_TEST is set: the window test runs it under Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/canvas/canvas_input.hpp"
#include "app/panel_layout.hpp"
#include "gl_context.hpp"
#include "imgui.h"

namespace morv {
namespace {

constexpr int kWidth = 400, kHeight = 300;

std::vector<uint8_t> draw(const GlContext& gl, const ScreenRect& canvas,
                          const std::array<Vec2, 4>& corners, Rgba background, bool leave_hidden) {
  gl.begin_frame(kWidth, kHeight);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->PushClipRect(ImVec2(canvas.min.x, canvas.min.y), ImVec2(canvas.max.x, canvas.max.y));
  paint_backdrop_and_page(list, canvas, corners, background, leave_hidden);
  list->PopClipRect();
  return gl.render_frame(kWidth, kHeight, {0.05f, 0.05f, 0.05f, 1.0f});
}

std::array<Vec2, 4> page_at(Vec2 origin, float zoom, float rotation, Vec2 size) {
  const ViewTransform view{origin, zoom, rotation};
  return {view.doc_to_screen({0, 0}), view.doc_to_screen({size.x, 0}), view.doc_to_screen(size),
          view.doc_to_screen({0, size.y})};
}

TEST(CanvasBackdrop, LeavingOutWhatThePageHidesChangesNoPixel) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  const ScreenRect whole{{0, 20}, {330, 290}};
  const ScreenRect fractional{{10.5f, 20.25f}, {329.6f, 287.4f}};
  const Rgba white{250, 250, 252, 255};
  struct Case {
    const char* name;
    ScreenRect canvas;
    std::array<Vec2, 4> page;
    Rgba background;
    bool hole;  // whether anything is left out
  };
  const std::vector<Case> cases = {
      {"inside", whole, page_at({20, 40}, 0.5f, 0.0f, {500, 400}), white, true},
      {"fractional place and zoom", whole, page_at({20.3f, 41.7f}, 0.37f, 0.0f, {601, 411}), white,
       true},
      {"past every edge", whole, page_at({-200.4f, -150.6f}, 2.0f, 0.0f, {400, 300}), white, true},
      {"past the left and top", whole, page_at({-30.5f, -10.2f}, 1.0f, 0.0f, {200, 150}), white,
       true},
      {"past the right and bottom", whole, page_at({250.2f, 230.7f}, 1.0f, 0.0f, {200, 150}), white,
       true},
      {"a few pixels", whole, page_at({100.4f, 100.6f}, 1.0f, 0.0f, {6, 5}), white, true},
      {"turned", whole, page_at({120, 30}, 0.5f, 0.3f, {400, 300}), white, false},
      {"translucent", whole, page_at({20, 40}, 0.5f, 0.0f, {500, 400}), Rgba{250, 250, 252, 128},
       false},
      {"canvas between pixels", fractional, page_at({15.6f, 22.2f}, 0.61f, 0.0f, {500, 410}), white,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hidden_under_page(c.canvas, c.page, c.background).has_value(), c.hole);
    const std::vector<uint8_t> all = draw(gl, c.canvas, c.page, c.background, false);
    const std::vector<uint8_t> left_out = draw(gl, c.canvas, c.page, c.background, true);
    size_t differing = 0;
    for (size_t i = 0; i < all.size(); ++i) differing += all[i] != left_out[i] ? 1 : 0;
    std::printf("%s: %zu of %zu values differ\n", c.name, differing, all.size());
    EXPECT_EQ(differing, 0u);
  }
}

// The top and bottom panels leave their opaque background to the window's
// clear: the clear must give the bytes the toolkit's own fill of that colour
// gives, in either theme whose panels are opaque.
TEST(CanvasBackdrop, TheClearGivesThePanelsBackgroundBytes) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  const auto frame = [&](bool filled) {
    float clear[4];
    window_clear_colour(clear);
    gl.begin_frame(kWidth, kHeight);
    if (filled) {
      ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(kWidth, kHeight),
                                                    ImGui::GetColorU32(ImGuiCol_WindowBg));
      clear[0] = clear[1] = clear[2] = 0.0f;
    }
    return gl.render_frame(kWidth, kHeight, {clear[0], clear[1], clear[2], clear[3]});
  };
  int opaque_themes = 0;
  for (const bool dark : {false, true}) {
    if (dark) {
      ImGui::StyleColorsDark();
    } else {
      ImGui::StyleColorsLight();
    }
    if (ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w < 1.0f) continue;
    ++opaque_themes;
    EXPECT_EQ(frame(false), frame(true)) << (dark ? "dark" : "light");
  }
  EXPECT_GT(opaque_themes, 0);
}

// The side panel leaves its fill to the clear too, and keeps the frame the
// toolkit draws with a background: inside, the clear shows through; on its
// left edge, the frame.
TEST(CanvasBackdrop, TheSidePanelKeepsItsFrameOverTheClear) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  const auto frame = [&](const float(&clear)[4]) {
    PanelLayout layout;
    gl.begin_frame(kWidth, kHeight);
    show_panels(layout, kSidePanelMinWidth, PanelBodies{});
    const PanelRect side = layout_panels(layout, kWidth, kHeight).side;
    const std::vector<uint8_t> pixels = gl.render_frame(kWidth, kHeight, clear);
    // Rows are bottom-up.
    const auto at = [&](float x) {
      const size_t row = size_t(kHeight) - 1 - size_t(side.y + side.h / 2);
      const size_t i = (row * kWidth + size_t(x)) * 4;
      return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    return std::pair{at(side.x), at(side.x + side.w / 2)};
  };
  ImGui::StyleColorsLight();
  float panel_colour[4];
  window_clear_colour(panel_colour);
  ASSERT_EQ(panel_colour[3], 1.0f);
  const ImU32 c = ImGui::GetColorU32(ImGuiCol_WindowBg);
  const std::array<int, 3> background{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
  const auto [edge, inside] = frame(panel_colour);
  EXPECT_EQ(inside, background);
  EXPECT_NE(edge, background) << "the panel's frame is gone";
  const std::array<int, 3> inside_over_black = frame({0.0f, 0.0f, 0.0f, 1.0f}).second;
  EXPECT_EQ(inside_over_black, (std::array<int, 3>{0, 0, 0}))
      << "the panel fills its background itself";
}

}  // namespace
}  // namespace morv
