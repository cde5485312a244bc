/*
 * Both lookups share one linear scan that resumes where the walk stands, so enumerating all
 * matches passes over the list once.
 */
#include "editing/selected_elements.hpp"

#include <vector>

namespace morv {
namespace {

template <class Item>
std::optional<std::pair<size_t, Item>> next_in(const std::vector<Item>& items, ElementWalk& walk,
                                               const std::unordered_set<uint64_t>& ids) {
  if (ids.empty()) {
    // Ends the walk for good: a later call with a filled set finds nothing either.
    walk.next = items.size();
    return std::nullopt;
  }
  while (walk.next < items.size()) {
    // Steps on before the test: with ids {7} over items 5, 7, 9 the first call yields index 1 and
    // leaves next at 2. Erasing that item mid-walk would make the scan skip its successor.
    const size_t index = walk.next++;
    if (ids.contains(items[index].id)) return std::pair<size_t, Item>(index, items[index]);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<size_t, TextItem>> next_selected_text(
    const Layer& layer, ElementWalk& walk, const std::unordered_set<uint64_t>& ids) {
  return next_in(layer.texts, walk, ids);
}

std::optional<std::pair<size_t, ImageItem>> next_selected_image(
    const Layer& layer, ElementWalk& walk, const std::unordered_set<uint64_t>& ids) {
  return next_in(layer.images, walk, ids);
}

}  // namespace morv
