// The arithmetic of the resize dialog's fields, apart from any window: the
// range of a side, the proportional link and the scale buttons. Each works
// on the dialog state and the current document size.
#pragma once

#include <cstdint>

#include "app/commands/document/resize_dialog.hpp"

namespace morv {

inline constexpr uint32_t kResizeSideMin = 1;
inline constexpr uint32_t kResizeSideMax = 16384;

// Which side field the user changed in this frame.
enum class ResizeSideChange : uint8_t { None, Width, Height };

// Brings a side into 1…16384; true when that changed it.
bool clamp_resize_side(uint32_t& side);

// `value` × `num` ÷ `den` in double, to the nearest integer (halves away
// from zero), held to 0…2^32 − 1 and then raised to at least 1. `den` > 0.
uint32_t proportional_side(uint32_t value, uint32_t num, uint32_t den);

// In Resize image mode with Keep proportions on and a document without a
// zero side: a changed width derives the height from the document's ratio,
// else a changed height derives the width. The derived side is not held to
// the range: its field does that on the next frame.
void link_resize_sides(ResizeDialogState& state, uint32_t document_width,
                       uint32_t document_height, ResizeSideChange changed);

// A scale button: both sides become `percent` × the document's ÷ 100 in
// 32-bit unsigned arithmetic (the product saturates, the division
// truncates), each at least 1.
void scale_resize_sides(ResizeDialogState& state, uint32_t document_width,
                        uint32_t document_height, uint32_t percent);

}  // namespace morv
