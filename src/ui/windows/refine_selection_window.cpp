/*
 * Lays out the refine body at a minimum width, its rows writing the radius and the two clicks
 * straight into the caller's results.
 */
#include "ui/windows/refine_selection_window.hpp"

#include "imgui.h"
#include "ui/windows/refine_controls.hpp"

namespace morv {

namespace {
constexpr float kMinBodyWidth = 260.0f;
}

void refine_selection_window(App& app, RefineResults& results) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  refine_radius_slider(app, results.radius);
  ImGui::Separator();
  refine_dialog_buttons(app, results.apply_clicked, results.cancel_clicked);
}

}  // namespace morv
