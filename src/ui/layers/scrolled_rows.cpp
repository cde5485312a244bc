#include "ui/layers/scrolled_rows.hpp"

#include <algorithm>
#include <climits>

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

float scrolled_row_height() {
  return ImGui::GetTextLineHeight() + 4.0f + ImGui::GetStyle().ItemSpacing.y;
}

float scrolled_rows_height(size_t count, float max_height) {
  return std::min(static_cast<float>(count) * scrolled_row_height(), max_height);
}

namespace {

// Scrolls the area (the current window) so that the row shows whole, once
// per change of the row: the user's own scrolling is left alone meanwhile.
void follow_row(size_t row, float row_height, float height) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID("followed_row");
  const int wanted = static_cast<int>(std::min<size_t>(row, INT_MAX));
  if (storage->GetInt(key, -1) == wanted) return;
  storage->SetInt(key, wanted);
  const float top = static_cast<float>(row) * row_height;
  const float scroll = ImGui::GetScrollY();
  if (top < scroll) {
    ImGui::SetScrollY(top);
  } else if (top + row_height > scroll + height) {
    ImGui::SetScrollY(top + row_height - height);
  }
}

}  // namespace

void show_scrolled_rows(App& app, const char* id, size_t count, float max_height,
                        const std::function<void(size_t first, size_t last)>& rows,
                        std::optional<size_t> followed) {
  const float row_height = scrolled_row_height();
  const float height = scrolled_rows_height(count, max_height);
  if (ImGui::BeginChild(id, ImVec2(0.0f, height), false)) {
    if (followed) follow_row(*followed, row_height, height);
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
