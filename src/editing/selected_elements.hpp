// Walks over the text items or image items of a layer that belong to a set of
// element ids, one step at a time, for the commands that collect what they
// remove (deleting the selection, the object eraser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

#include "model/document.hpp"

namespace morv {

// Where a walk stands: the list position examined next. A fresh value starts
// at the head of the list.
struct ElementWalk {
  size_t next = 0;
};

// The position and a copy of the next item, in list order, whose id is in
// `ids`; none once the list is exhausted (at once for an empty set). The walk
// moves past the item it yields, so repeated calls enumerate each match once.
std::optional<std::pair<size_t, TextItem>> next_selected_text(
    const Layer& layer, ElementWalk& walk, const std::unordered_set<uint64_t>& ids);
std::optional<std::pair<size_t, ImageItem>> next_selected_image(
    const Layer& layer, ElementWalk& walk, const std::unordered_set<uint64_t>& ids);

}  // namespace morv
