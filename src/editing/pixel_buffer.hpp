// Checks and hand-over shared by the neighbourhood filters of straight RGBA8
// buffers (rows from the top-left, 4 bytes a pixel).
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

// Whether the buffer holds a whole width × height picture (width and height
// not 0).
inline bool holds_picture(const std::vector<uint8_t>& px, uint32_t w, uint32_t h) {
  return w != 0 && h != 0 && px.size() / 4 >= uint64_t{w} * h;
}

// A new picture of width × height pixels takes the buffer's place; bytes past
// it (never passed by the callers) are kept, so the size does not change.
inline void replace_picture(std::vector<uint8_t>& px, std::vector<uint8_t>& out) {
  if (px.size() > out.size()) {
    out.insert(out.end(), px.begin() + static_cast<std::ptrdiff_t>(out.size()), px.end());
  }
  out.swap(px);
}

}  // namespace morv
