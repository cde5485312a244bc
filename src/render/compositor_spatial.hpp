// The spatial adjustment layers of a composite, each kept as the picture
// just above it: brought up to date only where a change below reaches
// through it, and not at all when nothing below changed. Not for callers
// outside the compositor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "render/compositor.hpp"

namespace morv::compositor_detail {

// One spatial adjustment layer of the stack.
struct SpatialStep {
  size_t index = 0;  // in the stack
  const Layer* layer = nullptr;
  float opacity = 1.0f;
  const PremulImage* clip_base = nullptr;
  int64_t reach = 0;
};

// Draws the stack's entries [from, to) inside `area` of `target`, starting
// from `base` there (the background when none).
using ComposeRange = std::function<void(PremulImage& target, size_t from, size_t to,
                                        const PremulImage* base, PixelRect area)>;

// Where the stack above the last spatial adjustment starts: its picture
// (none below the first one), the first entry above it, and the area in
// which that picture changed since the last call.
struct SpatialBase {
  const PremulImage* image = nullptr;
  size_t from = 0;
  PixelRect changed;
};

// Brings every level up to date for `stack` (the entries of this call) and
// drops the levels of adjustment layers no longer drawn. `damages` are the
// areas each ordinary entry's image changed in since the last call; they are
// trusted only when `incremental` (the stack has the shape of the last call's).
SpatialBase update_spatial_levels(SpatialCache& cache, const std::vector<StackEntry>& stack,
                                  std::optional<Rgb> background,
                                  const std::vector<SpatialStep>& steps,
                                  const std::vector<PixelRect>& damages, bool incremental,
                                  Size2u size, const ComposeRange& compose);

// The rectangle grown by `by` on every side, within `limit`.
PixelRect grow_rect(PixelRect r, int64_t by, PixelRect limit);

}  // namespace morv::compositor_detail
