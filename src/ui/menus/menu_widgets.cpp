#include "ui/menus/menu_widgets.hpp"

#include <string>

#include "app/app.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

std::string_view visible_part(std::string_view label) {
  return label.substr(0, label.find("##"));
}

}  // namespace

bool menu_entry(App& app, std::string_view label, bool enabled, std::string_view hover) {
  const std::string shown = icon_text(label);
  const bool clicked = ImGui::MenuItem(shown.c_str(), nullptr, false, enabled);
  ImGui::BeginDisabled(!enabled);
  app.widget_trace.record_item(visible_part(label));
  ImGui::EndDisabled();
  if (!hover.empty()) show_hover_text(app, hover, true);
  return clicked;
}

void submenu_entry(App& app, std::string_view label, bool enabled,
                   const std::function<void()>& body, std::string_view hover) {
  const std::string shown = icon_text(label);
  // Taken before the entry is drawn: once its submenu is open, the toolkit's
  // last item lies in the submenu. A menu entry spans the menu.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::BeginDisabled(!enabled);
  app.widget_trace.record_rect(visible_part(label), at.x, at.y, at.x + width,
                               at.y + ImGui::GetTextLineHeight());
  ImGui::EndDisabled();
  // Judged before the submenu opens: then the last item lies inside it. Once
  // open, the submenu holds the focus; the entry still counts as hovered.
  if (!hover.empty() && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) &&
      ImGui::IsMouseHoveringRect(at, ImVec2(at.x + width, at.y + ImGui::GetTextLineHeight()))) {
    show_tooltip_text(app, hover);
  }
  if (!ImGui::BeginMenu(shown.c_str(), enabled)) return;
  body();
  ImGui::EndMenu();
}

}  // namespace morv
