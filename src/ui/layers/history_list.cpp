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
  show_scrolled_rows(app, "history_list", labels.size() + 1, kHistoryListMaxHeight,
                     [&](size_t first, size_t last) {
                       if (auto row = show_history_rows(app, first, last, labels, position))
                         clicked = row;
                     });
  if (clicked) jump_to_history(app, *clicked);
}

void show_history_section(App& app) {
  // The id after ### keeps the open state when the title changes language.
  const std::string title = std::string(kHistorySectionTitle.get()) + "###history";
  const bool open = ImGui::CollapsingHeader(title.c_str());
  app.widget_trace.record_item(kHistorySectionTitle.get());
  if (open) show_history_list(app);
}

}  // namespace morv
