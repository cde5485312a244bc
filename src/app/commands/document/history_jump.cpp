#include "app/commands/document/history_jump.hpp"

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/view_actions.hpp"
#include "base/i18n.hpp"

namespace morv {

std::vector<std::string> history_labels(const History& history) {
  std::vector<std::string> labels;
  labels.reserve(history.undo_list.size() + history.redo_list.size());
  for (const Edit& edit : history.undo_list) labels.emplace_back(edit_label(edit));
  // The redo list is kept in the order taken back: its last entry comes next.
  for (auto it = history.redo_list.rbegin(); it != history.redo_list.rend(); ++it) {
    labels.emplace_back(edit_label(*it));
  }
  return labels;
}

size_t history_position(const History& history) { return history.undo_list.size(); }

std::string history_row_text(size_t row, const std::vector<std::string>& labels) {
  if (row == 0) return std::string(tr("● État initial", "● Initial state"));
  std::string text = std::to_string(row) + ". ";
  if (row <= labels.size()) text += labels[row - 1];
  return text;
}

void jump_to_history(App& app, size_t row) {
  // As undo does: the gestures end first (the text being typed and a pending
  // pixel stroke become entries).
  if (refuse_command(app, row < app.history.undo_list.size() ? CommandId::Undo : CommandId::Redo)) {
    return;
  }
  end_gestures(app);
  History& history = app.history;
  const Size2u size_before = app.document.size;
  // As undo does: a status of the steps passed over no longer holds.
  if (row != history.undo_list.size()) app.status = {};
  while (history.undo_list.size() > row) history.undo(app.document);
  while (history.undo_list.size() < row && !history.redo_list.empty()) {
    history.redo(app.document);
  }
  app.stroke_mesh_cache.clear();
  app.selection.clear();
  app.gesture.path_edit.reset();
  Document& doc = app.document;
  if (doc.active_layer >= doc.layers.size()) {
    doc.active_layer = doc.layers.empty() ? 0 : doc.layers.size() - 1;
  }
  if (doc.size != size_before) app.pixel_selection_mask.reset();
  refit_after_history_steps(app, size_before);
}

}  // namespace morv
