/*
 * Checks how the display is divided among the top, side, bottom and centre panels, and how the
 * side panel gets its width. The layout object carries that width and the drag state from frame to
 * frame, so the drag test keeps one layout throughout while the clamping test builds a new one per
 * case.
 */
#include "app/panel_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_imgui.hpp"

namespace morv {
namespace {

TEST(PanelLayout, SidePanelStartsClampedAndPanelsRunInOrder) {
  struct Case {
    float stored, want;
  };
  // 100 is raised to 140 and 500 lowered to 320; widths between the limits pass unchanged,
  // fractions included.
  for (const Case& c : {Case{100, 140}, Case{500, 320}, Case{170, 170}, Case{250.5f, 250.5f}}) {
    SCOPED_TRACE(c.stored);
    testing::HeadlessImGui gui;
    PanelLayout layout;
    std::vector<std::string> order;
    float width = 0;
    gui.frame([&] {
      width = show_panels(layout, c.stored,
                          {[&] { order.push_back("top"); }, [&] { order.push_back("side"); },
                           [&] { order.push_back("bottom"); }, [&] { order.push_back("centre"); }});
    });
    EXPECT_EQ(width, c.want);
    EXPECT_EQ(order, (std::vector<std::string>{"top", "side", "bottom", "centre"}));
  }
}

TEST(PanelLayout, RectanglesShareTheDisplay) {
  PanelLayout layout;
  layout.top_height = 60;
  layout.bottom_height = 30;
  layout.side_width = 200;
  // The centre gets what is left: 1100 - 200 = 900 wide and 760 - 60 - 30 = 670 high.
  const PanelRects r = layout_panels(layout, 1100, 760);
  EXPECT_EQ(r.centre.x, 0);
  EXPECT_EQ(r.centre.y, 60);
  EXPECT_EQ(r.centre.w, 900);
  EXPECT_EQ(r.centre.h, 670);
  EXPECT_EQ(r.side.x, 900);
  EXPECT_EQ(r.bottom.y, 730);
}

TEST(PanelLayout, DraggingTheEdgeResizesWithinLimits) {
  testing::HeadlessImGui gui;
  PanelLayout layout;
  auto frame = [&] {
    float w = 0;
    gui.frame([&] { w = show_panels(layout, 170, {}); });
    return w;
  };
  frame();  // first frame lays the panels out
  // The side panel's left edge is at 1100 - 170 = 930; the pointer goes 2 pixels inside it.
  const float edge_x = 1100 - 170 + 2;
  const float edge_y = 300;
  gui.pointer(edge_x, edge_y, false);
  frame();  // hover
  gui.pointer(edge_x, edge_y, true);
  frame();  // press
  EXPECT_TRUE(layout.dragging_edge);
  gui.pointer(edge_x - 80, edge_y, true);
  frame();  // the drag changes the width laid out from the next frame on
  EXPECT_EQ(frame(), 250);
  // 170 + 400 = 570 would pass the maximum, so the width stops there.
  gui.pointer(edge_x - 400, edge_y, true);
  frame();
  EXPECT_EQ(layout.side_width, kSidePanelMaxWidth);
  gui.pointer(edge_x - 400, edge_y, false);
  frame();
  EXPECT_FALSE(layout.dragging_edge);
}

}  // namespace
}  // namespace morv
