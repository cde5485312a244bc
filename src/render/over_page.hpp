// The composite laid over the page colour as the canvas lays it, for every
// picture that must show what the canvas shows (exports, the eyedropper).
#pragma once

#include <cstdint>

#include "model/types.hpp"

namespace morv {

// One premultiplied composite pixel laid over the opaque page colour as the
// canvas lays it (source over in stored sRGB bytes, the page's share rounded
// to nearest): the opaque colour the user sees.
Rgb over_page(uint32_t premul, Rgb page);

}  // namespace morv
