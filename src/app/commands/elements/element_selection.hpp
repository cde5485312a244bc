// The selected elements of the active layer, by element id. It has no order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace morv {

class ElementSelection {
 public:
  using Set = std::unordered_set<uint64_t>;

  bool insert(uint64_t id) { return ids_.insert(id).second; }
  bool remove(uint64_t id) { return ids_.erase(id) > 0; }
  bool contains(uint64_t id) const { return ids_.contains(id); }
  // Keeps the storage: selections are cleared on every undo and redo.
  void clear() { ids_.clear(); }
  size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  Set::const_iterator begin() const { return ids_.begin(); }
  Set::const_iterator end() const { return ids_.end(); }
  const Set& ids() const { return ids_; }

 private:
  Set ids_;
};

}  // namespace morv
