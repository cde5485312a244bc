// The history list's rows and the jump to one of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "history/history.hpp"

namespace morv {

class App;

// The labels of the history's entries in the current language: the undo
// list oldest first, then the redo list from the entry the next redo
// re-applies to the last one.
std::vector<std::string> history_labels(const History& history);

// The row of the current state: the number of entries on the undo list
// (0: the initial state).
size_t history_position(const History& history);

// The text of row `row`: "● État initial" / "● Initial state" for row 0,
// otherwise "n. label".
std::string history_row_text(size_t row, const std::vector<std::string>& labels);

// Ends the gestures as undo does (in-place text editing included), undoes or
// redoes until `row` entries are on the undo list (never past either end),
// then, also when nothing moved, refreshes what undo and redo
// refresh: path editing ends, the element selection is cleared, the stroke
// meshes and image textures are dropped, and an active index past the list
// goes to the last layer. No status.
void jump_to_history(App& app, size_t row);

}  // namespace morv
