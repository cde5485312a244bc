// View operations on the App's CanvasView, shared by every command that moves
// the view. None changes the rotation.
#pragma once

namespace morv {

class App;

// Zoom 1 with the unrotated document centred in the canvas rectangle.
void reset_view_zoom(App& app);

inline constexpr float kMinZoom = 0.1f;
inline constexpr float kMaxZoom = 16.0f;

// Fits the document into the canvas rectangle with a 5 % margin:
// zoom = 0.95 × min(16, max(0.05, min(canvas w / doc w, canvas h / doc h)))
// (a ratio that is not a number gives way to the other), held to the view's
// zoom range 0.1…16, and pan centres it at that zoom.
// Nothing happens while a document side is 0 or the canvas is not wider than 0.
void fit_view_to_canvas(App& app);

}  // namespace morv
