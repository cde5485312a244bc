// View operations on the App's CanvasView, shared by every command that moves
// the view. Only the two rotations change the rotation.
#pragma once

#include "model/types.hpp"

namespace morv {

class App;

// Zoom 1 with the unrotated document centred in the canvas rectangle.
void reset_view_zoom(App& app);

// Small enough that the largest page (16384 px) fits a canvas of 160 px.
inline constexpr float kMinZoom = 0.01f;
inline constexpr float kMaxZoom = 16.0f;
// One step of "+" and "−". The second is a float just below 5/6, so a step in
// and a step out return to the same zoom only up to float precision.
inline constexpr float kZoomInFactor = 1.2f;
inline constexpr float kZoomOutFactor = 0.8333333f;

// Multiplies the zoom by `factor`, held to kMinZoom…kMaxZoom, keeping the
// document point under the centre of the canvas rectangle where it is. At a
// limit of the range the view does not move at all.
void zoom_view_about_center(App& app, float factor);

// Fits the document into the canvas rectangle with a 5 % margin:
// zoom = 0.95 × min(16, min(canvas w / doc w, canvas h / doc h)) (a ratio
// that is not a number gives way to the other), held to the view's zoom range
// kMinZoom…16, and pan centres it at that zoom.
// Nothing happens while a document side is 0 or the canvas is not wider than 0.
void fit_view_to_canvas(App& app);

// Whether any of the page lies inside the canvas rectangle as the view shows it.
bool page_overlaps_canvas(const App& app);

// After an undo, a redo or a jump in the history: the page is fitted again
// when the steps changed its size (as the change itself fitted it) or when
// it no longer shows in the canvas at all.
void refit_after_history_steps(App& app, Size2u size_before);

// One step of "⟲ 15°" / "⟳ 15°": π/12 in radians.
inline constexpr float kViewRotationStep = 0.2617994f;

// Adds `step` radians to the view rotation, kept in [0, 2π) with 2π the float
// 6.2831855 (so a full turn of float steps may stop just below it), and moves
// the pan so that the document's centre keeps its place on screen.
void rotate_view(App& app, float step);
// Sets the rotation to `angle` (taken as given), centre kept likewise.
void rotate_view_to(App& app, float angle);

}  // namespace morv
