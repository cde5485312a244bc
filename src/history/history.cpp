/*
 * Moves edits between an undo and a redo list while changing the document, and drops steps when
 * their bytes exceed the limit. Undo and redo follow one path: bring the byte lists in step, take
 * the last edit off one list, run it on the document, price it for the other side and append it
 * there. Each list and its byte list must change together, since the dropping loop reads both
 * fronts as one step.
 */
#include "history/history.hpp"

#include "history/edit_bytes.hpp"
#include "history/history_record.hpp"

#include <numeric>
#include <type_traits>
#include <utility>

namespace morv {
namespace {

void count_again_if_changed(const std::vector<Edit>& list, std::vector<uint64_t>& bytes,
                            HeldSide side) {
  // Only the lengths are compared, so an edit swapped for another in place keeps its old price.
  if (bytes.size() == list.size()) return;
  bytes.clear();
  for (const Edit& edit : list) bytes.push_back(edit_bytes(edit, side));
}

void drop_front(std::vector<Edit>& list, std::vector<uint64_t>& bytes) {
  list.erase(list.begin());
  bytes.erase(bytes.begin());
}

}  // namespace

void apply_edit(Document& doc, const Edit& edit) {
  std::visit([&doc](const auto& e) { e.apply(doc); }, edit);
}

void revert_edit(Document& doc, const Edit& edit) {
  std::visit([&doc](const auto& e) { e.revert(doc); }, edit);
}

bool edit_changes_geometry(const Edit& edit) {
  // The flag is a constant of the kind's type; decay_t strips the const reference so that it can
  // be named.
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kChangesGeometry; },
                    edit);
}

std::string_view edit_label(const Edit& edit) {
  return std::visit(
      [](const auto& e) -> std::string_view {
        // A Snapshot's label is a data member, the other kinds' a function, so the branch must be
        // chosen at compile time. The stated return type gives std::visit one type for all kinds.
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
  count_again_if_changed(history.undo_list, history.undo_bytes, HeldSide::Before);
  // Priced before the move on the next line, which may empty the edit.
  history.undo_bytes.push_back(edit_bytes(edit, HeldSide::Before));
  history.undo_list.push_back(std::move(edit));
  history.redo_list.clear();
  history.redo_bytes.clear();
  ++history.revision;
  // A step larger than the whole limit is dropped here at once; the document keeps its result, but
  // it cannot be undone.
  history.keep_within_limit();
}

bool History::undo(Document& doc) {
  if (undo_list.empty()) return false;
  // Counted before anything is popped, as pop_back needs a byte entry for the edit it removes.
  count_again_if_changed(undo_list, undo_bytes, HeldSide::Before);
  count_again_if_changed(redo_list, redo_bytes, HeldSide::After);
  Edit edit = std::move(undo_list.back());
  undo_list.pop_back();
  undo_bytes.pop_back();
  revert_edit(doc, edit);
  const bool geometry = edit_changes_geometry(edit);
  // Priced anew because the held side has changed: an AddImage step gains its pixel bytes on the
  // way to the redo list.
  redo_bytes.push_back(edit_bytes(edit, HeldSide::After));
  redo_list.push_back(std::move(edit));
  ++revision;
  keep_within_limit();
  return geometry;
}

bool History::redo(Document& doc) {
  if (redo_list.empty()) return false;
  count_again_if_changed(undo_list, undo_bytes, HeldSide::Before);
  count_again_if_changed(redo_list, redo_bytes, HeldSide::After);
  Edit edit = std::move(redo_list.back());
  redo_list.pop_back();
  redo_bytes.pop_back();
  apply_edit(doc, edit);
  const bool geometry = edit_changes_geometry(edit);
  undo_bytes.push_back(edit_bytes(edit, HeldSide::Before));
  undo_list.push_back(std::move(edit));
  ++revision;
  keep_within_limit();
  return geometry;
}

uint64_t History::held_bytes() {
  count_again_if_changed(undo_list, undo_bytes, HeldSide::Before);
  count_again_if_changed(redo_list, redo_bytes, HeldSide::After);
  // The typed zero makes the sum run in 64 bits; a plain 0 would add up in int.
  return std::accumulate(undo_bytes.begin(), undo_bytes.end(), uint64_t{0}) +
         std::accumulate(redo_bytes.begin(), redo_bytes.end(), uint64_t{0});
}

void History::keep_within_limit() {
  if (byte_limit == 0) return;
  for (uint64_t held = held_bytes(); held > byte_limit;) {
    // Chosen again each round, since the undo list can run empty midway. With limit 100 and undo
    // steps of 60, 50 and 30 bytes, the total of 140 falls to 80 after one drop and the loop ends.
    std::vector<Edit>& list = undo_list.empty() ? redo_list : undo_list;
    std::vector<uint64_t>& bytes = undo_list.empty() ? redo_bytes : undo_bytes;
    if (list.empty()) return;
    held -= bytes.front();
    drop_front(list, bytes);
    ++dropped_steps;
  }
}

}  // namespace morv
