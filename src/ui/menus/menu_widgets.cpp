#include "ui/menus/menu_widgets.hpp"

#include <string>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

std::string_view visible_part(std::string_view label) {
  return label.substr(0, label.find("##"));
}

// The hover text of an entry that opens a submenu goes above the entry: the
// submenu opens beside the menu from the entry's row down (to the right, or
// to the left near the screen's edge), so it is never there. Without room
// above, it goes left of the menu when the submenu opens to the right.
void place_submenu_hover_text(std::string_view hover, ImVec2 entry_min) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string shown = icon_text(platform_shortcut_text(hover));
  const ImVec2 text = ImGui::CalcTextSize(shown.c_str());
  const ImVec2 size(text.x + 2.0f * style.WindowPadding.x, text.y + 2.0f * style.WindowPadding.y);
  // The submenu's top lies a window padding above the entry's row.
  const float above = entry_min.y - style.WindowPadding.y - 2.0f;
  if (above - size.y >= 0.0f) {
    ImGui::SetNextWindowPos(ImVec2(entry_min.x, above), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
    return;
  }
  const float left = ImGui::GetWindowPos().x - 2.0f;
  if (left - size.x >= 0.0f) {
    ImGui::SetNextWindowPos(ImVec2(left, entry_min.y), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
  }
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
    place_submenu_hover_text(hover, at);
    show_tooltip_text(app, hover);
  }
  if (!ImGui::BeginMenu(shown.c_str(), enabled)) return;
  body();
  ImGui::EndMenu();
}

}  // namespace morv
