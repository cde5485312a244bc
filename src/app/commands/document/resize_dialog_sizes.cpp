/*
 * Works out side lengths for the resize dialog, writing only to the side or dialog state it is
 * handed. The link and the scale both start from the document's size, so repeated edits do not
 * build up rounding. Their results can exceed the range of a side until clamp_resize_side runs on
 * them.
 */
#include "app/commands/document/resize_dialog_sizes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morv {
namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

uint32_t scaled_side(uint32_t side, uint32_t percent) {
  // Widened first: a 32-bit product would wrap before the cap below could catch it.
  const uint64_t product = uint64_t{side} * percent;
  const uint32_t saturated = product > kU32Max ? kU32Max : static_cast<uint32_t>(product);
  // 1 at 50 percent gives 50 / 100 = 0, raised to 1.
  return std::max<uint32_t>(saturated / 100, 1);
}

}  // namespace

bool clamp_resize_side(uint32_t& side) {
  const uint32_t held = std::clamp(side, kResizeSideMin, kResizeSideMax);
  const bool changed = held != side;
  side = held;
  return changed;
}

uint32_t proportional_side(uint32_t value, uint32_t num, uint32_t den) {
  const double q = std::round(static_cast<double>(value) * static_cast<double>(num) / static_cast<double>(den));
  // Held before the cast, since converting a double beyond the 32-bit range is undefined.
  const double held = std::clamp(q, 0.0, double{kU32Max});
  return std::max<uint32_t>(static_cast<uint32_t>(held), 1);
}

void link_resize_sides(ResizeDialogState& state, uint32_t document_width,
                       uint32_t document_height, ResizeSideChange changed) {
  if (state.mode != ResizeDialogMode::ResizeImage || !state.keep_proportions ||
      document_width == 0 || document_height == 0) {
    return;
  }
  // Always the document's ratio, never that of the sides asked for so far:
  // editing back and forth cannot drift.
  if (changed == ResizeSideChange::Width) {
    // In a 1920×1080 document, width 100 gives 56.25, so height 56.
    state.height = proportional_side(state.width, document_height, document_width);
  } else if (changed == ResizeSideChange::Height) {
    state.width = proportional_side(state.height, document_width, document_height);
  }
}

void scale_resize_sides(ResizeDialogState& state, uint32_t document_width,
                        uint32_t document_height, uint32_t percent) {
  state.width = scaled_side(document_width, percent);
  state.height = scaled_side(document_height, percent);
}

}  // namespace morv
