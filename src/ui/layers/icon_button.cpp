/*
 * Draws a glyph button by hand over an invisible one, which senses the click and hover; the
 * painting goes to the window's draw list and adds no item of its own.
 */
#include "ui/layers/icon_button.hpp"

#include "imgui.h"

namespace morv {

bool icon_button(const char* id, bool active, std::string_view glyph) {
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(kIconButtonSide, kIconButtonSide));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 inner_min(min.x + 1.0f, min.y + 1.0f);
  const ImVec2 inner_max(max.x - 1.0f, max.y - 1.0f);
  if (active) {
    draw->AddRectFilled(inner_min, inner_max, ImGui::GetColorU32(ImGuiCol_Header), 4.0f);
  } else if (ImGui::IsItemHovered()) {
    draw->AddRectFilled(inner_min, inner_max, ImGui::GetColorU32(ImGuiCol_ButtonHovered), 4.0f);
  }
  ImFont* font = ImGui::GetFont();
  const char* begin = glyph.data();
  const char* end = begin + glyph.size();
  // Both ends are passed because a string_view need not end in a zero. The huge width limit and
  // the wrap width of 0 keep the glyph on one line.
  const ImVec2 extent = font->CalcTextSizeA(kIconButtonGlyphSize, 1e9f, 0.0f, begin, end);
  const ImVec2 at((min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f);
  draw->AddText(font, kIconButtonGlyphSize, at, ImGui::GetColorU32(ImGuiCol_Text), begin, end);
  return clicked;
}

}  // namespace morv
