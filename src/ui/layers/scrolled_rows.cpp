#include "ui/layers/scrolled_rows.hpp"

#include <algorithm>
#include <climits>

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

float scrolled_row_height() {
  return ImGui::GetTextLineHeight() + 4.0f + ImGui::GetStyle().ItemSpacing.y;
}

void show_scrolled_rows(App& app, const char* id, size_t count, float max_height,
                        const std::function<void(size_t first, size_t last)>& rows) {
  const float row_height = scrolled_row_height();
  const float height = std::min(static_cast<float>(count) * row_height, max_height);
  if (ImGui::BeginChild(id, ImVec2(0.0f, height), false)) {
    // The clipper counts in int: a longer list shows its first INT_MAX rows.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(std::min<size_t>(count, INT_MAX)), row_height);
    while (clipper.Step()) {
      rows(static_cast<size_t>(clipper.DisplayStart), static_cast<size_t>(clipper.DisplayEnd));
    }
  }
  ImGui::EndChild();
  app.widget_trace.record_item(id);
}

}  // namespace morv
