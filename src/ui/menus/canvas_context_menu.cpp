#include "ui/menus/canvas_context_menu.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/element_commands.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace morv {
namespace {

// The release of a press that did not travel: a click, wherever it began. A
// touch that opened the menu began on the canvas, whose press is still the
// active item: the entry counts as hovered all the same.
bool primary_release_over_item() {
  return ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
         ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
         !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left);
}

}  // namespace

void run_canvas_menu_entry(App& app, size_t index) {
  switch (index) {
    case 0:
      duplicate_selection(app);
      break;
    case 1:
      delete_selection(app);
      break;
    case 2:
      copy_style(app);
      break;
    case 3:
      paste_style(app);
      break;
    case 4:
      reorder_element(app, ReorderMode::BringToFront);
      break;
    case 5:
      reorder_element(app, ReorderMode::BringForward);
      break;
    case 6:
      reorder_element(app, ReorderMode::SendBackward);
      break;
    case 7:
      reorder_element(app, ReorderMode::SendToBack);
      break;
    default:
      break;
  }
}

void canvas_context_menu(App& app) {
  if (app.selection.empty()) {
    ImGui::TextUnformatted(kNoElementSelected.get());
    app.widget_trace.record_item(kNoElementSelected.get());
    return;
  }
  for (size_t i = 0; i < kCanvasMenuEntries.size(); ++i) {
    if (i == 2 || i == 4) ImGui::Separator();
    const std::string text = platform_shortcut_text(kCanvasMenuEntries[i].get());
    ImGui::PushID(static_cast<int>(i));
    const bool clicked =
        ImGui::Selectable(text.c_str(), false, ImGuiSelectableFlags_DontClosePopups);
    ImGui::PopID();
    app.widget_trace.record_item(text);
    if (clicked || primary_release_over_item()) {
      run_canvas_menu_entry(app, i);
      ImGui::CloseCurrentPopup();
      return;
    }
  }
}

void show_canvas_context_menu(App& app, const CanvasResponse& response) {
  const bool select = app.tool == Tool::Select;
  const bool position_known = response.interact_pos || response.hover_pos;
  if (select && position_known && (response.secondary_clicked || response.long_touched)) {
    ImGui::OpenPopup(kCanvasContextMenuId);
  }
  // The canvas window has no padding of its own; the menu has the usual one.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 8.0f));
  const bool open = ImGui::BeginPopup(kCanvasContextMenuId);
  ImGui::PopStyleVar();
  if (!open) return;
  // This toolkit version closes a popup on Escape only with keyboard
  // navigation on.
  if (!select || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    ImGui::CloseCurrentPopup();
  } else {
    app.widget_trace.record_window("canvas_context_menu");
    canvas_context_menu(app);
  }
  ImGui::EndPopup();
}

}  // namespace morv
