/*
 * Answers what lies under a click and what an edit changed. The stroke lookup walks backwards and
 * stops at the first hit, and the flood fill grows its mask with an explicit stack instead of
 * recursion. Both tile collectors share one helper and read the layer as it stands, so they belong
 * after the edit has written its tiles.
 */
#include "editing/bucket.hpp"

#include <cstdlib>

#include "editing/mask_box_blur.hpp"
#include "editing/hit.hpp"

namespace morv {

std::optional<Rgb> pick_stroke_color_at(std::span<const Layer> layers, Vec2 point) {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    if (!layer->visible) continue;
    for (auto stroke = layer->strokes.rbegin(); stroke != layer->strokes.rend(); ++stroke) {
      // An eraser is passed over rather than ending the search, so a stroke beneath it can still
      // be picked.
      if (stroke->tool == StrokeTool::Eraser) continue;
      if (stroke_hits(*stroke, point, 0.0f)) {
        return Rgb{stroke->color[0], stroke->color[1], stroke->color[2]};
      }
    }
  }
  return std::nullopt;
}

std::vector<uint8_t> flood_fill_mask(const std::vector<uint8_t>& pixels, uint32_t width,
                                     uint32_t height, uint32_t seed_x, uint32_t seed_y,
                                     uint32_t tolerance) {
  const size_t w = width, h = height;
  std::vector<uint8_t> mask(w * h, 0);
  if (pixels.size() / 4 < w * h || seed_x >= width || seed_y >= height) return mask;
  const size_t seed = size_t{seed_y} * w + seed_x;
  const uint8_t* ref = pixels.data() + seed * 4;
  // Compares with the seed, not the neighbour it came from, so a gradient can't creep: at
  // tolerance 10, a row 100, 108, 116 seeded at 100 takes 108 and refuses 116.
  const auto similar = [&](size_t i) {
    const uint8_t* p = pixels.data() + i * 4;
    for (int c = 0; c < 4; ++c) {
      if (static_cast<uint32_t>(std::abs(int{p[c]} - int{ref[c]})) > tolerance) return false;
    }
    return true;
  };
  std::vector<size_t> stack{seed};
  mask[seed] = 1;
  // Marks before pushing, so an index enters the stack at most once.
  const auto visit = [&](size_t i) {
    if (mask[i] == 0 && similar(i)) {
      mask[i] = 1;
      stack.push_back(i);
    }
  };
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    const size_t x = i % w, y = i / w;
    // Without the column tests, i - 1 would wrap: at width 10, index 20 is column 0 and 19 ends
    // the row above.
    if (x > 0) visit(i - 1);
    if (x + 1 < w) visit(i + 1);
    if (y > 0) visit(i - w);
    if (y + 1 < h) visit(i + w);
  }
  return mask;
}

namespace {

std::vector<TileChange> collect_changes(SavedTiles before, const Raster* now) {
  std::vector<TileChange> changes;
  changes.reserve(before.size());
  for (auto& [key, tile] : before) {
    // Shared, not copied: the raster clones a shared tile before writing it,
    // so later strokes never reach the edit's copy.
    changes.push_back(TileChange{key, std::move(tile), now ? now->shared_tile(key) : nullptr});
  }
  return changes;
}

}  // namespace

std::vector<TileChange> collect_fill_tile_changes(SavedTiles before, const Layer& layer) {
  return collect_changes(std::move(before), &layer.raster);
}

std::vector<TileChange> collect_cutout_tile_changes(SavedTiles before, const Layer& layer) {
  return collect_changes(std::move(before), layer.mask ? &*layer.mask : nullptr);
}

std::vector<uint8_t> box_blur_selection_mask_pass(uint32_t width, uint32_t height, int32_t radius,
                                                  const std::vector<uint8_t>& mask,
                                                  bool horizontal) {
  const size_t count = size_t{width} * height;
  // The sign is tested before the cast below, which would turn -1 into 4294967295.
  if (radius < 0 || mask.size() != count) return std::vector<uint8_t>(count, 0);
  return box_blur_mask_pass(mask, width, height, static_cast<uint32_t>(radius),
                            horizontal ? BlurDirection::AlongRows : BlurDirection::AlongColumns);
}

}  // namespace morv
