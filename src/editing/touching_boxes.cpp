// A packed R-tree: the boxes sorted into vertical slices, each slice sorted
// by height and cut into leaves of kFanout boxes; each upper level groups
// kFanout consecutive nodes of the level below. Every node counts the boxes
// not yet reached beneath it, so a search skips what the growth has already
// taken and each box is reported once: n boxes cost O(n log n) to sort plus
// one search per reached box.
#include "editing/touching_boxes.hpp"

#include <algorithm>
#include <cmath>

namespace morv {
namespace {

constexpr size_t kFanout = 16;

bool has_nan(const ReachBox& b) {
  return std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.max.x) ||
         std::isnan(b.max.y);
}

struct Node {
  ReachBox bounds;
  size_t begin = 0;  // children in the level below, or positions in the order for a leaf
  size_t end = 0;
  size_t unreached = 0;
};

class ReachIndex {
 public:
  explicit ReachIndex(std::span<const ReachBox> boxes)
      : boxes_(boxes), reached_(boxes.size()), position_(boxes.size()) {
    // A box with a NaN coordinate touches nothing: it never enters the tree.
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (!has_nan(boxes[i])) order_.push_back(i);
    }
    sort_into_slices();
    for (size_t p = 0; p < order_.size(); ++p) position_[order_[p]] = p;
    levels_.emplace_back();
    for (size_t i = 0; i < order_.size(); i += kFanout) {
      levels_.back().push_back(make_node(i, std::min(i + kFanout, order_.size()), true));
    }
    while (levels_.back().size() > 1) {
      const size_t count = levels_.back().size();
      std::vector<Node> upper;
      for (size_t i = 0; i < count; i += kFanout) {
        upper.push_back(make_node(i, std::min(i + kFanout, count), false));
      }
      levels_.push_back(std::move(upper));
    }
  }

  // Marks one box as reached without a search.
  void take(size_t box) {
    if (reached_[box]) return;
    reached_[box] = true;
    if (has_nan(boxes_[box])) return;
    size_t node = position_[box] / kFanout;
    for (std::vector<Node>& level : levels_) {
      level[node].unreached -= 1;
      node /= kFanout;
    }
  }

  // Marks every unreached box touching `query` as reached and appends it.
  void take_touching(const ReachBox& query, std::vector<size_t>& found) {
    if (levels_.back().empty()) return;
    visit(levels_.size() - 1, 0, query, found);
  }

 private:
  void sort_into_slices() {
    // min rather than the centre: a box from -inf to +inf has no centre.
    const auto by_x = [&](size_t a, size_t b) { return boxes_[a].min.x < boxes_[b].min.x; };
    const auto by_y = [&](size_t a, size_t b) { return boxes_[a].min.y < boxes_[b].min.y; };
    std::sort(order_.begin(), order_.end(), by_x);
    const size_t leaves = (order_.size() + kFanout - 1) / kFanout;
    const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    const size_t per_slice = std::max<size_t>(1, slices) * kFanout;
    for (size_t i = 0; i < order_.size(); i += per_slice) {
      const size_t end = std::min(i + per_slice, order_.size());
      std::sort(order_.begin() + static_cast<std::ptrdiff_t>(i),
                order_.begin() + static_cast<std::ptrdiff_t>(end), by_y);
    }
  }

  Node make_node(size_t begin, size_t end, bool leaf) const {
    Node n{.bounds = {}, .begin = begin, .end = end};
    for (size_t i = begin; i < end; ++i) {
      const ReachBox& b = leaf ? boxes_[order_[i]] : levels_.back()[i].bounds;
      if (i == begin) {
        n.bounds = b;
      } else {
        n.bounds.min = {std::min(n.bounds.min.x, b.min.x), std::min(n.bounds.min.y, b.min.y)};
        n.bounds.max = {std::max(n.bounds.max.x, b.max.x), std::max(n.bounds.max.y, b.max.y)};
      }
      n.unreached += leaf ? 1 : levels_.back()[i].unreached;
    }
    return n;
  }

  // A box touching the query lies inside its node's bounds, so a node whose
  // bounds do not touch the query holds none.
  size_t visit(size_t level, size_t index, const ReachBox& query, std::vector<size_t>& found) {
    Node& node = levels_[level][index];
    if (node.unreached == 0 || !boxes_touch(node.bounds, query)) return 0;
    size_t taken = 0;
    for (size_t i = node.begin; i < node.end; ++i) {
      if (level > 0) {
        taken += visit(level - 1, i, query, found);
        continue;
      }
      const size_t box = order_[i];
      if (reached_[box] || !boxes_touch(boxes_[box], query)) continue;
      reached_[box] = true;
      found.push_back(box);
      ++taken;
    }
    node.unreached -= taken;
    return taken;
  }

  std::span<const ReachBox> boxes_;
  std::vector<bool> reached_;
  std::vector<size_t> position_;  // where each box sits in order_
  std::vector<size_t> order_;
  std::vector<std::vector<Node>> levels_;  // levels_[0] holds the leaves
};

}  // namespace

bool boxes_touch(const ReachBox& a, const ReachBox& b) {
  return b.min.x <= a.max.x && b.min.y <= a.max.y && a.min.x <= b.max.x && a.min.y <= b.max.y;
}

std::vector<size_t> boxes_reached(std::span<const ReachBox> boxes, size_t start) {
  if (start >= boxes.size()) return {};
  ReachIndex index(boxes);
  index.take(start);
  std::vector<size_t> reached;
  std::vector<size_t> pending{start};
  while (!pending.empty()) {
    const size_t box = pending.back();
    pending.pop_back();
    reached.push_back(box);
    index.take_touching(boxes[box], pending);
  }
  std::sort(reached.begin(), reached.end());
  return reached;
}

}  // namespace morv
