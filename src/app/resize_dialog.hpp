// The working state of the Resize image / Canvas size dialog.
#pragma once

#include <cstdint>

namespace morv {

enum class ResizeDialogMode : uint8_t { ResizeImage, CanvasSize };

struct ResizeDialogState {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t anchor_column = 0;  // 0 left, 1 centre, 2 right
  uint8_t anchor_row = 0;     // 0 top, 1 middle, 2 bottom
  ResizeDialogMode mode = ResizeDialogMode::ResizeImage;
  bool keep_proportions = false;
};

}  // namespace morv
