// What an undo step costs in memory, so that the history can keep within its
// share of the memory budget.
//
// A step holds two kinds of data. What it copied (stroke points, texts, ids,
// layer values) is its own whichever list it is on. What it shares (raster
// tiles, image pixels) is its own only on the side the document no longer
// shows: the state before it while it can be undone, the state after it
// while it can be redone; the other side is the document's, or the next
// step's held side, and is counted there. A shared buffer both sides hold
// counts nothing.
#pragma once

#include <cstdint>

#include "history/history.hpp"

namespace morv {

enum class HeldSide : uint8_t {
  Before,  // on the undo list: the document shows the state after the step
  After,   // on the redo list: the document shows the state before it
};

uint64_t edit_bytes(const Edit& edit, HeldSide side);

}  // namespace morv
