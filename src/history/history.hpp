// The edit history: every undoable change of the document is one Edit handed
// to History::push_edit, which applies and records it. Undo reverts the newest
// recorded edit, redo applies again the newest one taken back, and a revision
// counter counts every change made through the log (the autosave and the
// canvas compare it to notice changes).
//
// Edits never fail: a missing layer or element makes the affected step change
// nothing, and the edit is recorded, undone and redone all the same. The kinds
// live in src/history/ by family, each kind's apply and revert side by side.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "history/document_edits.hpp"
#include "history/element_edits.hpp"
#include "history/layer_edits.hpp"
#include "history/pixel_edits.hpp"
#include "history/snapshot_edit.hpp"
#include "history/transform_edits.hpp"
#include "model/document.hpp"

namespace morv {

// The variant index is the kind's value.
using Edit = std::variant<AddStroke,        // 0
                          AddStrokes,       // 1
                          RemoveStrokes,    // 2
                          SplitStrokes,     // 3
                          MoveElements,     // 4
                          AlignElements,    // 5
                          ReorderElements,  // 6
                          ClearLayer,       // 7
                          AddText,          // 8
                          RemoveTexts,      // 9
                          AddImage,         // 10
                          RemoveImages,     // 11
                          ReplaceImage,     // 12
                          InsertLayer,      // 13
                          DeleteLayer,      // 14
                          ReplaceLayers,    // 15
                          ScaleElements,    // 16
                          PaintTiles,       // 17
                          Snapshot,         // 18
                          EditPath,         // 19
                          RotateElements,   // 20
                          ShearElements,    // 21
                          LayerProperties,  // 22
                          RestyleElements,        // 23
                          ChangeGuides,           // 24
                          ChangeNamedSelections,  // 25
                          ChangeFrameDelay,       // 26
                          EditText,               // 27
                          ChangeLayerMask,        // 28
                          RasterizeLayer>;        // 29
inline constexpr size_t kEditKindCount = std::variant_size_v<Edit>;

void apply_edit(Document& doc, const Edit& edit);
void revert_edit(Document& doc, const Edit& edit);

// True for the kinds after whose undo or redo strokes that keep their ids may
// have new geometry (their cached meshes are stale).
bool edit_changes_geometry(const Edit& edit);

// The history list's label in the current language; a Snapshot shows the
// label it was recorded with. The view lives as long as the edit.
std::string_view edit_label(const Edit& edit);

// One per App. The steps together hold at most `byte_limit` bytes (as
// edit_bytes counts them): past it the oldest undo steps go first, then the
// redo steps farthest from the document; the document itself never changes.
struct History {
  std::vector<Edit> undo_list;  // oldest first; the last is undone next
  std::vector<Edit> redo_list;  // in the order taken back; the last is redone next
  uint64_t revision = 0;        // +1 on every push, undo and redo
  // 0: no limit. The App sets its share of the memory budget.
  uint64_t byte_limit = 0;
  // Steps dropped so far to keep within the limit.
  uint64_t dropped_steps = 0;

  // Applies the edit, records it, drops everything that could be redone.
  void push_edit(Document& doc, Edit edit);
  // Each returns false and changes nothing when its list is empty; otherwise
  // whether the edit moved changes element geometry.
  bool undo(Document& doc);
  bool redo(Document& doc);
  // What the steps hold now.
  uint64_t held_bytes();
  // Drops the oldest steps until the steps fit the limit.
  void keep_within_limit();

  // Each step's bytes, parallel to its list. Code that changes a list
  // without the functions above leaves them out of step: they are counted
  // again then.
  std::vector<uint64_t> undo_bytes;
  std::vector<uint64_t> redo_bytes;
};

}  // namespace morv
