// In-place editing of a text item on the canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morv {

struct TextEditState {
  std::optional<uint64_t> text_id;  // the text item being edited, or none
  // The editor takes the keyboard focus on its next frame.
  bool focus_request = false;
  // The item's text when editing began: the typing is recorded against it
  // when editing ends.
  std::string start_text;
  // The click that started this edit placed the item, which no step holds
  // yet: the end of the edit records it, or takes it away when left blank.
  bool created_by_click = false;
  bool active() const { return text_id.has_value(); }
  friend bool operator==(const TextEditState&, const TextEditState&) = default;
};

}  // namespace morv
