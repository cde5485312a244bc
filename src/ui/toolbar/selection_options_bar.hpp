// The Select tool's commands in the tool options bar: z-order, merge into an
// image, move to a new layer, the image commands and, in crop mode, the crop
// ratio and the straighten angle.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace morv {

class App;
class BarRow;

enum class SelectionControlKind : uint8_t { Separator, Label, Button };

// One control of the bar, in display order. Texts are French / English and
// may hold ⌘, ⌥ and ⇧ (shown converted) or an emoji (drawn as an icon).
struct SelectionControl {
  SelectionControlKind kind = SelectionControlKind::Separator;
  std::string_view id;  // the toolkit id, the same in both languages
  std::string_view fr, en;
  std::string_view hover_fr, hover_en;
  // Enabled while at least this many elements are selected.
  uint32_t min_selected = 0;
  void (*action)(App&) = nullptr;
};

// The controls drawn on every frame, before the crop-mode rows.
std::span<const SelectionControl> selection_controls();

// Draws the bar into the tool options row and runs a clicked control's
// command at once; the crop rows follow while crop mode is on, from the very
// frame the Crop button turns it on.
void selection_options_bar(BarRow& row);

}  // namespace morv
