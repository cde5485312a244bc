// The text of a <text> element: its runs of characters (the element's own
// and its tspans') become chunks and spans with white space handled as SVG
// does, and the text gets an absolute bounding box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/svg/svg_tree.hpp"

namespace morv::svg {

// One run of character data as written, with the style of the element it
// belongs to. `new_chunk` is set for the first run of a text and for the
// first run of each tspan that sets its own x or y.
struct TextRun {
  std::string raw;
  bool preserve = false;  // xml:space="preserve"
  bool new_chunk = false;
  std::optional<float> x;
  std::optional<float> y;
  Span span;
};

// The text node of the runs. White space outside "preserve" runs: line
// breaks dropped, tabs made spaces, spaces collapsed across runs and trimmed
// at both ends of the text. A run left empty adds no span.
//
// The box is estimated without fonts: from the first chunk's origin (0 where
// it is not set), one em above the baseline to a quarter em below, 0.6 em per
// character wide, mapped through the transform. Its top plus the size gives
// back the baseline, so a text without position lands where one with an
// explicit position would.
Text build_text(const std::vector<TextRun>& runs, const Transform& transform);

}  // namespace morv::svg
