#include "ui/wrap_row.hpp"

#include "imgui.h"

namespace morv {

WrapRow::WrapRow(std::optional<float> right_x) {
  right_x_ = right_x ? *right_x : ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
}

void WrapRow::next(float width, float gap) {
  if (first_) {
    first_ = false;
    return;
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x + gap;
  if (ImGui::GetItemRectMax().x + spacing + width <= right_x_) ImGui::SameLine(0.0f, spacing);
}

}  // namespace morv
