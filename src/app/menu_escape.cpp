#include "app/menu_escape.hpp"

#include "imgui.h"
#include "imgui_internal.h"

namespace morv {

bool close_menu_or_popup_on_escape() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  const ImVector<ImGuiPopupData>& stack = context->OpenPopupStack;
  // Only what lies above the topmost modal question may close.
  int first = 0;
  for (int i = 0; i < stack.Size; ++i) {
    const ImGuiWindow* window = stack[i].Window;
    if (window && (window->Flags & ImGuiWindowFlags_Modal)) first = i + 1;
  }
  if (first >= stack.Size) return false;
  for (int i = first; i < stack.Size; ++i) {
    const ImGuiWindow* window = stack[i].Window;
    if (window && (window->Flags & ImGuiWindowFlags_ChildMenu)) {
      ImGui::ClosePopupToLevel(i, true);
      return true;
    }
  }
  ImGui::ClosePopupToLevel(stack.Size - 1, true);
  return true;
}

}  // namespace morv
