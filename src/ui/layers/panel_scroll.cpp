#include "ui/layers/panel_scroll.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace morv {
namespace {

// A press on the region's empty space makes a window's move handle active.
bool press_on_nothing(const ImGuiContext& g) {
  return g.ActiveId == 0 || (g.ActiveIdWindow && g.ActiveId == g.ActiveIdWindow->MoveId);
}

void scroll_by_touch_drag(App& app) {
  const ImGuiContext& g = *GImGui;
  const ImGuiIO& io = ImGui::GetIO();
  LayersPanelView& view = app.layers_panel_view;
  if (!io.MouseDown[0]) view.touch_scroll_item = 0;
  // The region's scroll at the last press, kept in the region's own storage.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID origin_key = ImGui::GetID("touch_scroll_origin");
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) storage->SetFloat(origin_key, ImGui::GetScrollY());
  if (!app.tool_options.touch_pointer || !io.MouseDown[0] || g.DragDropActive) return;
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
  const ImVec2 press = io.MouseClickedPos[0];
  if (press.x < min.x || press.y < min.y || press.x >= max.x || press.y >= max.y) return;
  const bool through = press_on_nothing(g) || (view.touch_scroll_item != 0 &&
                                               g.ActiveId == view.touch_scroll_item);
  if (!through || !ImGui::IsMouseDragging(ImGuiMouseButton_Left)) return;
  // The content follows the finger from where it was pressed.
  ImGui::SetScrollY(storage->GetFloat(origin_key) - (io.MousePos.y - press.y));
  // The release then ends a scroll, not a click on the row under the finger.
  if (g.ActiveId != 0) ImGui::ClearActiveID();
}

}  // namespace

void begin_panel_scroll(App& app, float below) {
  ImGui::BeginChild("##layers_scroll", ImVec2(0.0f, -std::max(below, 0.0f)), false);
  app.widget_trace.trace_window_as_parent();
}

void end_panel_scroll(App& app) {
  scroll_by_touch_drag(app);
  app.widget_trace.record_window("layers_scroll");
  // A focused field that sticks out (the rename field in a narrow panel)
  // would otherwise shift the whole content sideways.
  ImGui::SetScrollX(0.0f);
  ImGui::EndChild();
}

void let_touch_drag_scroll_through(App& app) {
  if (ImGui::IsItemActive()) app.layers_panel_view.touch_scroll_item = ImGui::GetItemID();
}

}  // namespace morv
