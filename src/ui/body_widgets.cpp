/*
 * Each helper keeps the converted text in a local string while ImGui draws it, and gives the
 * widget trace the form from before icon_text or the caller's own name.
 */
#include "ui/body_widgets.hpp"

#include <string>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"

namespace morv {

void body_text(App& app, std::string_view text) {
  const std::string shown = icon_text(text);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(shown.c_str());
  app.widget_trace.record_item(text);
}

bool body_button(App& app, std::string_view label, std::string_view record) {
  const std::string shown = icon_text(label);
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(record);
  return clicked;
}

bool body_button_with_id(App& app, std::string_view text, const char* id) {
  const std::string shown = icon_text(text) + id;
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(text);
  return clicked;
}

void show_row_hover_text(App& app, std::string_view text) {
  // The flag keeps the test true while a widget of the row is held down, when ImGui would
  // otherwise report the window as not hovered.
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
  if (!ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())) return;
  const std::string text_here = platform_shortcut_text(text);
  const std::string shown = icon_text(text_here);
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  ImGui::SetTooltip("%s", shown.c_str());
  app.widget_trace.record_hover_text(text_here);
}

}  // namespace morv
