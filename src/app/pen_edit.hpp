// Editing the pen path of an existing stroke.
#pragma once

#include <cstdint>
#include <vector>

#include "model/document.hpp"

namespace morv {

// The path being edited: its stroke and the working anchors; ending the edit
// without committing records nothing.
struct PathEdit {
  uint64_t stroke_id = 0;
  std::vector<Anchor> anchors;
  bool closed = false;
};

}  // namespace morv
