// The pixel selection on the canvas: unselected pixels darkened through the
// "selection_mask_overlay" texture, and the outline as marching ants. Both
// are rebuilt only when the mask's generation changes.
#pragma once

#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

inline constexpr const char* kSelectionOverlayTexture = "selection_mask_overlay";
// The ants move while nothing else happens, ten steps a second, and come to
// rest once the editor has been left alone for kAntsMarchSeconds: each step
// is a whole frame, and an editor left alone should use no processor.
inline constexpr double kAntsRepaintSeconds = 0.1;
inline constexpr double kAntsMarchSeconds = 5.0;

// With a mask: the overlay, then the outline with its dashes at the App's
// input clock, and the next step asked for while the latest input is recent.
// Without one the outline is dropped; the overlay texture stays for a later
// mask of the same generation.
void draw_selection_overlay(App& app, Painter& content, const ViewTransform& view,
                            double input_clock_seconds, double last_input_seconds);

}  // namespace morv
