// The application icon, drawn in code at any square size: a near-white tile
// with rounded corners carrying four overlapping translucent discs.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

struct IconPicture {
  uint32_t size = 0;          // side in pixels
  std::vector<uint8_t> rgba;  // size × size straight RGBA8, rows top to bottom
};

IconPicture app_icon(uint32_t size);

}  // namespace morv
