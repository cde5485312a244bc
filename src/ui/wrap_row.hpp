// A left-to-right row of items that goes on on a new line when the next item
// would pass the row's right edge: the toolkit version in use has no wrapping
// layout of its own.
#pragma once

#include <optional>

namespace morv {

class WrapRow {
 public:
  // The row starts at the cursor, which must be at the start of a line, and
  // ends at the right edge of the current content region, or at the screen x
  // `right_x` when one is given.
  explicit WrapRow(std::optional<float> right_x = std::nullopt);
  // Call before each item `width` points wide. It stays on the line, after
  // the usual item spacing and `gap` more points, when it ends within the row;
  // otherwise it starts the next line (without the gap).
  void next(float width, float gap = 0.0f);
  // Whether next(width, gap) would keep the item on the current line (always
  // for the first item).
  bool fits(float width, float gap = 0.0f) const;

 private:
  float right_x_ = 0.0f;
  bool first_ = true;
};

}  // namespace morv
