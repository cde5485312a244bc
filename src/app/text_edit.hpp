// In-place editing of a text item on the canvas.
#pragma once

#include <cstdint>
#include <optional>

namespace morv {

struct TextEditState {
  std::optional<uint64_t> text_id;  // the text item being edited, or none
  bool active() const { return text_id.has_value(); }
};

}  // namespace morv
