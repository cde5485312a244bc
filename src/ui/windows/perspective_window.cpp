/*
 * Draws the perspective body and connects its widgets to state on the app. Each corner row binds
 * two sliders directly to one entry of app.perspective_corners, so a drag changes the stored
 * offset at once, before Apply is pressed. Reset, Apply and Close act inside the draw call, in the
 * frame of their click. Widgets are also recorded in app.widget_trace just after they are drawn.
 */
#include "ui/windows/perspective_window.hpp"

#include <algorithm>
#include <cassert>
#include <string>

#include "app/app.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 280.0f;
constexpr float kSliderWidth = 85.0f;

// Indices run clockwise from the top left; the default case serves 3, the last index the callers'
// loops reach.
std::string_view corner_name(int corner) {
  switch (corner) {
    case 0:
      return tr("Haut-gauche", "Top-left");
    case 1:
      return tr("Haut-droit", "Top-right");
    case 2:
      return tr("Bas-droit", "Bottom-right");
    default:
      return tr("Bas-gauche", "Bottom-left");
  }
}

// The sliders start after the widest corner name of the current language,
// so that no name runs under them.
float name_column_width() {
  float widest = 0.0f;
  for (int corner = 0; corner < 4; ++corner) {
    const std::string_view name = corner_name(corner);
    widest = std::max(widest, ImGui::CalcTextSize(name.data(), name.data() + name.size()).x);
  }
  return widest + ImGui::GetStyle().ItemSpacing.x;
}

bool button(App& app, std::string_view text) {
  const bool clicked = ImGui::Button(std::string(text).c_str());
  app.widget_trace.record_item(text);
  return clicked;
}

}  // namespace

void show_perspective_corner_row(App& app, std::string_view label, int corner) {
  assert(corner >= 0 && corner <= 3);
  // A reference, not a copy: the sliders below write through it into the app's state.
  Vec2& offset = app.perspective_corners[static_cast<size_t>(corner)];
  // All four rows use the slider labels "X" and "Y", so the corner index must be on the id stack
  // to keep their ids distinct.
  ImGui::PushID(corner);
  const float start = ImGui::GetCursorPosX();
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  app.widget_trace.record_item(label);
  // The column is measured from the row's start: with start 8, widest name 70 and spacing 8, the
  // sliders begin at 86.
  ImGui::SameLine(start + name_column_width());
  ImGui::SetNextItemWidth(kSliderWidth);
  ImGui::SliderFloat("X", &offset.x, -0.5f, 0.5f, "%.2f");
  app.widget_trace.record_item(std::string(label) + " X");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(kSliderWidth);
  ImGui::SliderFloat("Y", &offset.y, -0.5f, 0.5f, "%.2f");
  app.widget_trace.record_item(std::string(label) + " Y");
  ImGui::PopID();
}

void perspective_apply_row(App& app) {
  if (button(app, tr("Réinitialiser", "Reset"))) reset_perspective(app);
  ImGui::SameLine();
  if (button(app, tr("Appliquer", "Apply"))) apply_perspective(app);
}

void perspective_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  const std::string_view hint =
      tr("S'applique à l'image sélectionnée (outil Sélection)", "Applies to the selected image (Select tool)");
  ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
  app.widget_trace.record_item(hint);
  for (int corner = 0; corner < 4; ++corner) {
    show_perspective_corner_row(app, corner_name(corner), corner);
  }
  ImGui::Separator();
  perspective_apply_row(app);
  ImGui::Separator();
  if (button(app, tr("Fermer", "Close"))) app.perspective_open = false;
}

}  // namespace morv
