// The two rows of the selection-refine window: the radius slider, and the
// Apply and Cancel buttons that report through the window's per-frame flags.
#pragma once

#include "app/ui_text.hpp"

namespace morv {

class App;

inline constexpr UiText kRefineRadiusLabel{"Rayon (px) :", "Radius (px):"};
inline constexpr UiText kRefineApplyLabel{"Appliquer", "Apply"};
inline constexpr UiText kRefineCancelLabel{"Annuler", "Cancel"};
inline constexpr float kRefineRadiusMin = 1.0f;
inline constexpr float kRefineRadiusMax = 60.0f;

// The label and a slider over 1 … 60 bound to the radius (traced
// "refine_radius"); the radius stays within 1 … 60 whether dragged or typed.
void refine_radius_slider(App& app, float& radius);

// "Appliquer" / "Apply" then "Annuler" / "Cancel" on one row, traced by their
// texts; a click (pointer, touch or keyboard) sets its flag, nothing clears it.
void refine_dialog_buttons(App& app, bool& apply_clicked, bool& cancel_clicked);

}  // namespace morv
