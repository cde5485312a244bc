/*
 * Chooses, before an item is drawn, whether it joins the current line, measuring from the last
 * item's rectangle; nothing else may be drawn between next() and its item.
 */
#include "ui/wrap_row.hpp"

#include "imgui.h"

namespace morv {

WrapRow::WrapRow(std::optional<float> right_x) {
  // The window position turns the window-relative content edge into a screen x, the space
  // GetItemRectMax uses.
  right_x_ = right_x ? *right_x : ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
}

void WrapRow::next(float width, float gap) {
  const bool same_line = !first_ && fits(width, gap);
  first_ = false;
  if (same_line) ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x + gap);
}

bool WrapRow::fits(float width, float gap) const {
  if (first_) return true;
  const float spacing = ImGui::GetStyle().ItemSpacing.x + gap;
  return ImGui::GetItemRectMax().x + spacing + width <= right_x_;
}

}  // namespace morv
