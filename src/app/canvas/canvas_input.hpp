// The canvas panel: one frame of the central panel in a fixed order
// (allocation, first-frame centring, backdrop and page, gestures, Space pan,
// the tool's pointer routing, the document and its overlays).
#pragma once

#include <array>
#include <optional>

#include "app/canvas/canvas_response.hpp"
#include "app/canvas/canvas_view.hpp"
#include "platform/gui/frame_input.hpp"
#include "render/view_transform.hpp"

struct ImDrawList;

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

// Draws the backdrop over `canvas`, then the page's shadow and the page at
// `corners` (the page's corners on the screen). What an upright opaque page
// hides of the backdrop and the shadow is left out where `leave_hidden`
// (every frame filled it again, and the page is most of the canvas): the
// pixels are the same either way.
void paint_backdrop_and_page(ImDrawList* list, const ScreenRect& canvas,
                             const std::array<Vec2, 4>& corners, Rgba background,
                             bool leave_hidden = true);
// The whole pixels of `canvas` that only the page's own colour shows: none
// unless the page is upright and opaque and the canvas on whole points.
std::optional<ScreenRect> hidden_under_page(const ScreenRect& canvas,
                                            const std::array<Vec2, 4>& corners, Rgba background);

// Draws the canvas into the current toolkit window, using all of the space
// left in it.
void show_canvas_panel(App& app, const FrameInput& input);

}  // namespace morv
