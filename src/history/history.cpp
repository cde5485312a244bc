#include "history/history.hpp"

#include "history/history_record.hpp"

#include <type_traits>
#include <utility>

namespace morv {

void apply_edit(Document& doc, const Edit& edit) {
  std::visit([&doc](const auto& e) { e.apply(doc); }, edit);
}

void revert_edit(Document& doc, const Edit& edit) {
  std::visit([&doc](const auto& e) { e.revert(doc); }, edit);
}

bool edit_changes_geometry(const Edit& edit) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kChangesGeometry; },
                    edit);
}

std::string_view edit_label(const Edit& edit) {
  return std::visit(
      [](const auto& e) -> std::string_view {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Snapshot>) {
          return e.label;
        } else {
          return e.label();
        }
      },
      edit);
}

void History::push_edit(Document& doc, Edit edit) {
  apply_edit(doc, edit);
  record_applied_edit(*this, std::move(edit));
}

void record_applied_edit(History& history, Edit edit) {
  history.undo_list.push_back(std::move(edit));
  history.redo_list.clear();
  ++history.revision;
}

bool History::undo(Document& doc) {
  if (undo_list.empty()) return false;
  Edit edit = std::move(undo_list.back());
  undo_list.pop_back();
  revert_edit(doc, edit);
  const bool geometry = edit_changes_geometry(edit);
  redo_list.push_back(std::move(edit));
  ++revision;
  return geometry;
}

bool History::redo(Document& doc) {
  if (redo_list.empty()) return false;
  Edit edit = std::move(redo_list.back());
  redo_list.pop_back();
  apply_edit(doc, edit);
  const bool geometry = edit_changes_geometry(edit);
  undo_list.push_back(std::move(edit));
  ++revision;
  return geometry;
}

}  // namespace morv
