#include "ui/layers/history_list.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/document/history_jump.hpp"
#include "app/commands/document/history_limit.hpp"
#include "imgui.h"
#include "ui/layers/panel_scroll.hpp"
#include "ui/layers/scrolled_rows.hpp"
#include "ui/widgets.hpp"

namespace morv {

std::optional<size_t> show_history_rows(App& app, size_t first, size_t last,
                                        const std::vector<std::string>& labels, size_t position) {
  std::optional<size_t> clicked;
  const float height = scrolled_row_height() - ImGui::GetStyle().ItemSpacing.y;
  for (size_t row = first; row < last && row <= labels.size(); ++row) {
    const std::string text = history_row_text(row, labels);
    ImGui::PushID(static_cast<int>(row));
    if (user_text_selectable("step", text, row == position, 0, ImGui::GetContentRegionAvail().x,
                             height)) {
      clicked = row;
    }
    ImGui::PopID();
    let_touch_drag_scroll_through(app);
    app.widget_trace.record_item(text);
  }
  return clicked;
}

namespace {

float list_max_height() { return static_cast<float>(kHistoryShownRows) * scrolled_row_height(); }

// The id after ### keeps the open state when the title changes language.
std::string section_title() { return std::string(kHistorySectionTitle.get()) + "###history"; }

}  // namespace

void show_history_list(App& app) {
  const std::vector<std::string> labels = history_labels(app.history);
  const size_t position = history_position(app.history);
  std::optional<size_t> clicked;
  // Older steps were dropped to keep the history within its memory share:
  // the first row is where the history now begins, not the document's start.
  if (app.history.dropped_steps > 0) {
    const std::string note = history_limit_text(labels.size());
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(note.c_str());
    ImGui::PopTextWrapPos();
    app.widget_trace.record_item(note);
  }
  // The current step stays in view: a new step, an undo or a redo scrolls
  // to it.
  show_scrolled_rows(
      app, "history_list", labels.size() + 1, list_max_height(),
      [&](size_t first, size_t last) {
        if (auto row = show_history_rows(app, first, last, labels, position)) clicked = row;
      },
      position);
  if (clicked) jump_to_history(app, *clicked);
}

float history_section_height(const App& app) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // As the toolkit keeps a header's state: open unless closed.
  const bool open = ImGui::GetStateStorage()->GetInt(ImGui::GetID(section_title().c_str()), 1) != 0;
  float height = style.ItemSpacing.y + ImGui::GetFrameHeight();
  if (open) {
    const size_t rows = app.history.undo_list.size() + app.history.redo_list.size() + 1;
    height += style.ItemSpacing.y + scrolled_rows_height(rows, list_max_height());
    if (app.history.dropped_steps > 0) {
      const std::string note = history_limit_text(rows - 1);
      const float wrap = ImGui::GetContentRegionAvail().x;
      height += style.ItemSpacing.y + ImGui::CalcTextSize(note.c_str(), nullptr, false, wrap).y;
    }
  }
  return height;
}

void show_history_section(App& app) {
  const bool open =
      ImGui::CollapsingHeader(section_title().c_str(), ImGuiTreeNodeFlags_DefaultOpen);
  app.widget_trace.record_item(kHistorySectionTitle.get());
  if (open) show_history_list(app);
}

}  // namespace morv
