/*
 * Places labelled controls on lines of a narrow panel. labelled_row measures each unit at its
 * least width, gathers as many as fit, then calls their draw callbacks with the final widths, so
 * measuring and drawing must count the same label and spacing. traced_combo and combo_width_for
 * serve combo boxes used as such controls. Positions are in screen coordinates of the current
 * window.
 */
#include "ui/layers/row_layout.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace morv {
namespace {

float right_edge() { return ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x; }

void draw_label(App& app, std::string_view label) {
  const std::string text(label);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.c_str());
  app.widget_trace.record_item(label);
}

// With a label of 30, spacing 8 and a control of 72 this gives 110; without a label, 72.
float unit_min_width(const RowUnit& unit, float spacing) {
  return (unit.label.empty() ? 0.0f : text_width(unit.label) + spacing) + unit.min_width;
}

// A unit wider than the line: the control goes below its label.
void unit_alone(App& app, const RowUnit& unit) {
  if (!unit.label.empty()) draw_label(app, unit.label);
  // No SameLine follows the label, so the cursor is already on the next line and the whole line is
  // measured. The floor of 1 matters because ImGui reads a zero or negative item width
  // differently.
  const float width = right_edge() - ImGui::GetCursorScreenPos().x;
  unit.draw(unit.fixed ? unit.min_width : std::max(1.0f, width));
}

}  // namespace

float combo_width_for(std::string_view face) {
  // The arrow button is a square as wide as the frame is high.
  const float arrow = ImGui::GetFrameHeight();
  return std::max(kMinSliderWidth,
                  text_width(face) + 2.0f * ImGui::GetStyle().FramePadding.x + arrow);
}

bool traced_combo(App& app, const char* id, std::string_view face, float width,
                  std::string_view trace, int flags) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetFrameHeight();
  app.widget_trace.record_rect(trace, at.x, at.y, at.x + width, at.y + height);
  app.widget_trace.record_rect(std::string(trace) + ":" + std::string(face), at.x, at.y,
                               at.x + width, at.y + height);
  // ImGui needs a null-terminated string, which a view does not promise.
  const std::string text(face);
  ImGui::SetNextItemWidth(width);
  return ImGui::BeginCombo(id, text.c_str(), flags);
}

void labelled_row(App& app, const std::vector<RowUnit>& list) {
  std::vector<const RowUnit*> units;
  for (const RowUnit& u : list) units.push_back(&u);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float available = right_edge() - ImGui::GetCursorScreenPos().x;
  size_t start = 0;
  while (start < units.size()) {
    // Greedy: as many units as fit at their least widths, in order.
    float needed = unit_min_width(*units[start], spacing);
    // The first unit is taken even when too wide, so the loop always advances; nothing can then
    // join it.
    size_t end = start + 1;
    while (end < units.size() && needed + spacing + unit_min_width(*units[end], spacing) <= available) {
      needed += spacing + unit_min_width(*units[end], spacing);
      ++end;
    }
    if (needed > available) {
      unit_alone(app, *units[start]);
      start = end;
      continue;
    }
    size_t stretchable = 0;
    for (size_t i = start; i < end; ++i) stretchable += units[i]->fixed ? 0 : 1;
    // Two 110-point units with spacing 8 need 228: at 260 available each slider gains 16, at 200
    // they split and each gains 90. The test avoids dividing by zero when all units are fixed.
    const float extra = stretchable ? (available - needed) / static_cast<float>(stretchable) : 0.0f;
    for (size_t i = start; i < end; ++i) {
      const RowUnit& unit = *units[i];
      if (i > start) ImGui::SameLine(0.0f, spacing);
      if (!unit.label.empty()) {
        draw_label(app, unit.label);
        ImGui::SameLine(0.0f, spacing);
      }
      unit.draw(unit.fixed ? unit.min_width : unit.min_width + extra);
    }
    start = end;
  }
}

}  // namespace morv
