// Removal and reinsertion by list position, shared by the edits that take
// elements out of a layer and put them back on undo.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace morv {

// An element together with the position it had in its layer's list.
template <class T>
struct Indexed {
  size_t index = 0;
  T item;
};

// Removes the listed positions from the highest down, so that earlier
// removals do not shift later ones; a position past the end is skipped.
template <class T>
void remove_by_index(std::vector<T>& list, const std::vector<Indexed<T>>& entries) {
  std::vector<size_t> indices;
  indices.reserve(entries.size());
  for (const auto& e : entries) indices.push_back(e.index);
  std::sort(indices.begin(), indices.end());
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    if (*it < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

// Puts the elements back lowest position first, each at min(position, length),
// which restores the order that remove_by_index took apart.
template <class T>
void reinsert_by_index(std::vector<T>& list, const std::vector<Indexed<T>>& entries) {
  std::vector<const Indexed<T>*> sorted;
  sorted.reserve(entries.size());
  for (const auto& e : entries) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Indexed<T>* a, const Indexed<T>* b) { return a->index < b->index; });
  for (const Indexed<T>* e : sorted) {
    const size_t at = std::min(e->index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e->item);
  }
}

}  // namespace morv
