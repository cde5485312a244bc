// The Resize image / Canvas size dialog: its working state and the window
// that hosts the body and applies its result.
#pragma once

#include <cstdint>
#include <functional>

namespace morv {

class App;

enum class ResizeDialogMode : uint8_t { ResizeImage, CanvasSize };

struct ResizeDialogState {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t anchor_column = 0;  // 0 left, 1 centre, 2 right
  uint8_t anchor_row = 0;     // 0 top, 1 middle, 2 bottom
  ResizeDialogMode mode = ResizeDialogMode::ResizeImage;
  bool keep_proportions = false;
};

// What the body of the window sees: the document size (read only), the
// state it may edit, and the two buttons' flags, false at the start of
// every frame.
struct ResizeDialogFields {
  uint32_t document_width = 0;
  uint32_t document_height = 0;
  ResizeDialogState& state;
  bool cancel = false;
  bool apply = false;
};

using ResizeDialogBody = std::function<void(ResizeDialogFields&)>;

// One frame of the dialog while the App holds its state: the state is out
// of the App while the body runs; Apply runs the mode's command and closes,
// Cancel or the close button closes, otherwise the edited state goes back.
void run_resize_dialog(App& app, const ResizeDialogBody& body);

}  // namespace morv
