// Editing the pen path of an existing stroke.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"

namespace morv {

// Which point of an anchor a path-editing drag holds.
enum class PathHandleKind : uint8_t { Anchor = 0, InHandle = 1, OutHandle = 2 };

struct PathHandle {
  PathHandleKind kind = PathHandleKind::Anchor;
  size_t index = 0;
  friend bool operator==(const PathHandle&, const PathHandle&) = default;
};

// The path being edited: its stroke and the working anchors; ending the edit
// without committing records nothing.
struct PathEdit {
  uint64_t stroke_id = 0;
  std::vector<Anchor> anchors;
  bool closed = false;
  // The handle being dragged (none between drags) and the path as it was when
  // that drag started, which the release compares against and an interrupted
  // drag restores.
  std::optional<PathHandle> handle;
  std::optional<PenPath> before;
  // The history revision when that drag started: a drag that leaves the path
  // as it was gives the document back the saved state it had then.
  uint64_t revision_before = 0;
  friend bool operator==(const PathEdit&, const PathEdit&) = default;
};

}  // namespace morv
