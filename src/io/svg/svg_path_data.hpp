// The SVG path grammar and the number lists shared by points, view boxes and
// transforms. Arcs become cubic curves, relative and smooth commands become
// absolute ones, so the tree holds only moves, lines, curves and closes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "io/svg/svg_tree.hpp"

namespace morv::svg {

struct Vec2d {
  double x = 0.0;
  double y = 0.0;
};

// Reads SVG numbers ("1.5.5" is 1.5 then .5, "1e-3", "-.5") separated by
// white space and at most one comma.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}
  std::optional<double> number() {
    double value;
    if (!read_number(value)) return std::nullopt;
    return value;
  }
  // A flag of an arc: one '0' or '1', which needs no separator after it.
  std::optional<bool> flag();
  void skip_separators();
  bool at_end();
  size_t position() const { return pos_; }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void advance() { ++pos_; }

 private:
  // The number through a reference, the optional made in the caller: an
  // optional<double> returned from out of line travels through memory as a
  // double and a flag byte that the caller reads back as one word, which
  // the processor cannot forward from the two stores: a stall per number.
  bool read_number(double& value);

  std::string_view text_;
  size_t pos_ = 0;
};

// Every number of a list, up to the first that does not read.
std::vector<double> parse_number_list(std::string_view text);

// The segments of path data up to its first error (what comes before an
// error is still drawn). Stops once `max_segments` is reached, returning
// what it has; `truncated` tells.
std::vector<Segment> parse_path_data(std::string_view data, size_t max_segments, bool& truncated);
// The same into `out`, emptied first: a reader of many paths keeps one list
// and copies each path out at its size.
void parse_path_data(std::string_view data, size_t max_segments, bool& truncated,
                     std::vector<Segment>& out);

// The cubic curves of an elliptical arc from `from` to `to`, appended to
// `out`; a zero radius gives a line, equal end points nothing.
void append_arc(std::vector<Segment>& out, Vec2d from, double rx, double ry, double angle_deg,
                bool large_arc, bool sweep, Vec2d to);

}  // namespace morv::svg
