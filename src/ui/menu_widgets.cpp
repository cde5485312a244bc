/*
 * Draws a menu entry and records it in the widget trace, clicked or not.
 */
#include "ui/menu_widgets.hpp"

#include <string>

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

bool recorded_menu_item(App& app, std::string_view label) {
  const std::string text(label);
  const bool clicked = ImGui::MenuItem(text.c_str());
  app.widget_trace.record_item(label);
  return clicked;
}

}  // namespace morv
