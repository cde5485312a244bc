#include "ui/windows/refine_controls.hpp"

#include <algorithm>
#include <cfloat>

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

void refine_radius_slider(App& app, float& radius) {
  // A window opened with no radius yet starts at the smallest one.
  radius = std::clamp(radius, kRefineRadiusMin, kRefineRadiusMax);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(kRefineRadiusLabel.get());
  app.widget_trace.record_item(kRefineRadiusLabel.get());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-FLT_MIN);
  // Without the clamp flag a Ctrl+click typed value would escape the range.
  ImGui::SliderFloat("##refine_radius", &radius, kRefineRadiusMin, kRefineRadiusMax, "%.1f",
                     ImGuiSliderFlags_AlwaysClamp);
  app.widget_trace.record_item("refine_radius");
}

void refine_dialog_buttons(App& app, bool& apply_clicked, bool& cancel_clicked) {
  if (ImGui::Button(kRefineApplyLabel.get())) apply_clicked = true;
  app.widget_trace.record_item(kRefineApplyLabel.get());
  ImGui::SameLine();
  if (ImGui::Button(kRefineCancelLabel.get())) cancel_clicked = true;
  app.widget_trace.record_item(kRefineCancelLabel.get());
}

}  // namespace morv
