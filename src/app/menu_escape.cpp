#include "app/menu_escape.hpp"

#include "imgui.h"
#include "imgui_internal.h"

namespace morv {
namespace {

// Where a window keeps an Escape's request to close, in its own storage: the
// request reaches the window's owner, whatever part of the editor draws it.
const ImGuiID kEscapeCloseKey = ImHashStr("morv_escape_closes");

}  // namespace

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

bool close_front_window_on_escape() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  // A modal question answers Escape itself; the windows behind it wait.
  if (!context || ImGui::GetTopMostPopupModal()) return false;
  // The toolkit keeps its windows in display order, the front one last; a
  // window drawn in the last frame is one the user sees.
  const ImVector<ImGuiWindow*>& windows = context->Windows;
  for (int i = windows.Size - 1; i >= 0; --i) {
    ImGuiWindow* window = windows[i];
    const bool floating = window->WasActive && window->HasCloseButton &&
                          !(window->Flags & (ImGuiWindowFlags_ChildWindow |
                                             ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip));
    if (floating) {
      window->StateStorage.SetBool(kEscapeCloseKey, true);
      return true;
    }
  }
  return false;
}

bool escape_closes_this_window() {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  if (!storage->GetBool(kEscapeCloseKey)) return false;
  storage->SetBool(kEscapeCloseKey, false);
  return true;
}

}  // namespace morv
