// The four fixed panels of the editor window (top, right side, bottom,
// centre), laid out by hand: the toolkit version in use has no docking and no
// side panels. Each panel is a fixed-id window without title, move, resize or
// saved settings.
#pragma once

#include <functional>

namespace morv {

inline constexpr float kSidePanelMinWidth = 140.0f;
inline constexpr float kSidePanelMaxWidth = 320.0f;

// Layout state kept between frames (lives in the App).
struct PanelLayout {
  float top_height = 20.0f;  // content height of the last frame
  float bottom_height = 20.0f;
  float side_width = 0.0f;    // the width the layout keeps for the side panel
  bool side_started = false;  // false until the first frame placed it
  bool dragging_edge = false;
};

struct PanelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct PanelBodies {
  std::function<void()> top;
  std::function<void()> side;
  std::function<void()> bottom;
  std::function<void()> centre;
};

// The colour the window is cleared to before the panels are drawn (RGBA,
// 0..1): their background where the theme makes it opaque, which the
// panels then leave to the clear rather than fill again every frame.
void window_clear_colour(float rgba[4]);

// Shows the panels in the order top, side, bottom, centre over the display
// and returns the side panel's width as laid out in this frame. The side
// panel starts at clamp(max(140, start_width), 140, 320); afterwards it keeps
// the width its edge was dragged to, never wider than the space left.
float show_panels(PanelLayout& layout, float start_width, const PanelBodies& bodies);

// Pure layout of one frame (for tests): the four rectangles for a display of
// the given size.
struct PanelRects {
  PanelRect top, side, bottom, centre;
};
PanelRects layout_panels(const PanelLayout& layout, float display_w, float display_h);

}  // namespace morv
