#include "editing/touching_boxes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace morv {
namespace {

// Straight from the definition: keep adding every box that touches one
// already reached until nothing changes.
std::vector<size_t> reached_by_closure(const std::vector<ReachBox>& boxes, size_t start) {
  std::vector<bool> in(boxes.size());
  in[start] = true;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = 0; j < boxes.size() && !in[i]; ++j) {
        if (in[j] && boxes_touch(boxes[i], boxes[j])) in[i] = grew = true;
      }
    }
  }
  std::vector<size_t> out;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (in[i]) out.push_back(i);
  }
  return out;
}

// Boxes on an integer grid, so that edges and corners meet exactly, with
// point boxes, huge boxes and boxes holding a NaN or an infinity mixed in.
std::vector<ReachBox> random_layout(std::mt19937& rng, size_t count, int span) {
  std::uniform_int_distribution<int> pos(0, span), size(0, 6), odd(0, 40);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<ReachBox> boxes;
  for (size_t i = 0; i < count; ++i) {
    const auto x = static_cast<float>(pos(rng)), y = static_cast<float>(pos(rng));
    ReachBox b{{x, y}, {x + static_cast<float>(size(rng)), y + static_cast<float>(size(rng))}};
    switch (odd(rng)) {
      case 0: b.max.x = nan; break;
      case 1: b.min.y = nan; break;
      case 2: b.max.x = inf; break;
      case 3: b.min = {-inf, -inf}; break;
      case 4: b.max = {b.max.x + static_cast<float>(span) / 3, b.max.y + 20}; break;
      default: break;
    }
    boxes.push_back(b);
  }
  return boxes;
}

TEST(TouchingBoxes, ReachMatchesTheClosureOnRandomLayouts) {
  std::mt19937 rng{5617};
  struct Case {
    size_t count;
    int span;  // sparse spans leave many small groups, dense ones a few large
  };
  for (const Case& c : {Case{1, 10}, Case{17, 40}, Case{300, 400}, Case{300, 120},
                        Case{1500, 2000}, Case{1500, 600}}) {
    for (int layout = 0; layout < 4; ++layout) {
      const std::vector<ReachBox> boxes = random_layout(rng, c.count, c.span);
      for (size_t start : {size_t{0}, c.count / 2, c.count - 1}) {
        SCOPED_TRACE(testing::Message() << c.count << " boxes over " << c.span << ", layout "
                                        << layout << ", from " << start);
        EXPECT_EQ(boxes_reached(boxes, start), reached_by_closure(boxes, start));
      }
    }
  }
}

TEST(TouchingBoxes, StartOutOfRangeOrWithNaNReachesOnlyWhatItIs) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<ReachBox> boxes{{{0, 0}, {nan, 4}}, {{0, 0}, {4, 4}}, {{4, 4}, {8, 8}}};
  EXPECT_EQ(boxes_reached(boxes, 0), (std::vector<size_t>{0}));
  EXPECT_EQ(boxes_reached(boxes, 2), (std::vector<size_t>{1, 2}));
  EXPECT_TRUE(boxes_reached(boxes, 3).empty());
  EXPECT_TRUE(boxes_reached({}, 0).empty());
}

}  // namespace
}  // namespace morv
