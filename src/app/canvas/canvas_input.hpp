// The canvas panel: one frame of the central panel in a fixed order
// (allocation, first-frame centring, backdrop and page, gestures, Space pan,
// the tool's pointer routing, the document and its overlays).
#pragma once

#include "app/canvas/canvas_response.hpp"
#include "platform/gui/frame_input.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// The page shadow, the backdrop and the page colours.
inline constexpr Rgba kCanvasBackdrop{70, 70, 70, 255};
inline constexpr Rgba kPageShadow{0, 0, 0, 60};
inline constexpr float kPageShadowOffset = 3.0f;

// What the first steps of a canvas frame settled, for the steps after them.
struct CanvasFrame {
  CanvasResponse response;
  ViewTransform view;  // built before the gestures: they show from the next frame
  // Space held with no text field active: the pointer pans and the tool
  // routing (with the guide handling) does not run.
  bool pan_frame = false;
};

// Whether the frame's input makes it a Space-pan frame.
bool space_pan_requested(const FrameInput& input);

// Draws the canvas into the current toolkit window, using all of the space
// left in it.
void show_canvas_panel(App& app, const FrameInput& input);

}  // namespace morv
