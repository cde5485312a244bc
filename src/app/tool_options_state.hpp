// What the tool options bar keeps between frames besides the tool settings:
// the texts of its fields and whether the pointer is a finger.
#pragma once

#include <string>

namespace morv {

struct ToolOptionsInput {
  // The colour field's text: while the field is not being edited it is the
  // canonical form of the current colour, rewritten every frame; while it is,
  // the text as typed.
  std::string hex_color_text;
  // The name typed for a named selection; emptied by a save.
  std::string selection_name_input;
  // The filter above the font list, as typed (matched lower-cased).
  std::string font_filter;
  // The frame's pointer presses come from a finger: a long touch on a
  // palette swatch then counts as a secondary click.
  bool touch_pointer = false;
};

}  // namespace morv
