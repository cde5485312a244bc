// The rectangle retouches of a placed image, armed before the rectangle is drawn.
#pragma once

#include <cstdint>

namespace morv {

enum class RetouchMode : uint8_t { ObjectRemoval = 0, RedEye = 1, SkinSmoothing = 2 };

}  // namespace morv
