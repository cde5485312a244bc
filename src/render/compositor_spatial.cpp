// Spatial adjustment levels: what lies above each spatial adjustment layer,
// kept between calls.
#include "render/compositor_spatial.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/num.hpp"

namespace morv::compositor_detail {
namespace {

// The product is taken in size_t, since two 32-bit sides could overflow their own type.
bool has_size(const PremulImage& image, Size2u size) {
  return image.width == size.width && image.height == size.height &&
         image.pixels.size() == size_t{size.width} * size.height;
}

// Opacity is compared for adjustments only; on other entries a new opacity goes unnoticed unless
// content_hash differs. Comparing bit patterns lets a NaN match itself, so it does not force a
// rebuild on each call.
bool same_entry(const StackEntry& a, const StackEntry& b) {
  if (a.layer_id != b.layer_id || a.clip != b.clip || a.content_hash != b.content_hash ||
      a.adjustment.has_value() != b.adjustment.has_value()) {
    return false;
  }
  return !a.adjustment || (*a.adjustment == *b.adjustment && bits(a.opacity) == bits(b.opacity));
}

// Whether the level was made from exactly these entries.
bool made_from(const SpatialLevel& level, const std::vector<StackEntry>& stack, size_t count,
               std::optional<Rgb> background) {
  // The count is checked first because the loop indexes level.below up to count; stack must hold
  // at least that many entries.
  if (level.background != background || level.below.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!same_entry(level.below[i], stack[i])) return false;
  }
  return true;
}

}  // namespace

PixelRect grow_rect(PixelRect r, int64_t by, PixelRect limit) {
  // Growing an empty rectangle would make it cover pixels: columns 5 to 5 grown by 2 would become
  // 3 to 7, and an unchanged area would be redrawn.
  if (r.empty()) return r;
  const auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return intersect({clamp32(r.x0 - by), clamp32(r.y0 - by), clamp32(r.x1 + by), clamp32(r.y1 + by)},
                   limit);
}

// Steps must be in ascending stack order, because each level is composed from the picture of the
// one before it. A level compares the whole stack prefix up to its own entry, so a changed entry
// also puts every level above it out of date.
SpatialBase update_spatial_levels(SpatialCache& cache, const std::vector<StackEntry>& stack,
                                  std::optional<Rgb> background,
                                  const std::vector<SpatialStep>& steps,
                                  const std::vector<PixelRect>& damages, bool incremental,
                                  Size2u size, const ComposeRange& compose) {
  const PixelRect whole{0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)};
  std::unordered_set<uint64_t> drawn;
  for (const SpatialStep& step : steps) drawn.insert(step.layer->id);
  std::erase_if(cache.levels, [&](const SpatialLevel& l) { return !drawn.contains(l.layer_id); });
  if (steps.empty()) cache.scratch = PremulImage{};
  SpatialBase base;
  for (const SpatialStep& step : steps) {
    auto it = std::find_if(cache.levels.begin(), cache.levels.end(),
                           [&](const SpatialLevel& l) { return l.layer_id == step.layer->id; });
    if (it == cache.levels.end()) {
      it = cache.levels.insert(cache.levels.end(), SpatialLevel{});
      it->layer_id = step.layer->id;
    }
    SpatialLevel& level = *it;
    // Counts the adjustment's own entry too: at index 3, entries 0 to 3 are compared, so new
    // parameters also fail the match.
    const size_t count = step.index + 1;
    const bool sized = has_size(level.image, size);
    PixelRect changed;
    if (!sized || !made_from(level, stack, count, background)) {
      // With the last call's shape, the level holds the picture of the last
      // call: only what changed below, grown by the reach, is out of date.
      PixelRect below = base.changed;
      // Starts at base.from because damage further down is already in base.changed, grown by the
      // reach of the levels it passed through.
      for (size_t i = base.from; i < step.index; ++i) below = unite(below, damages[i]);
      changed = incremental && sized ? grow_rect(below, step.reach, whole) : whole;
      if (changed == whole) {
        if (!sized) level.image = PremulImage(size.width, size.height);
        // The level's own image serves as source and target here; no old pixel has to survive a
        // whole redraw.
        compose(level.image, base.from, step.index, base.image, whole);
        apply_adjustment_layer_into(level.image, level.image, *step.layer, step.opacity,
                                    step.clip_base, whole, whole);
      } else if (!changed.empty()) {
        // The adjustment reads as far again around what it writes.
        const PixelRect read = grow_rect(changed, step.reach, whole);
        // Composing goes to the scratch image because `read` is wider than `changed`: drawn
        // straight into the level, it would overwrite finished pixels in the margin.
        if (!has_size(cache.scratch, size)) cache.scratch = PremulImage(size.width, size.height);
        compose(cache.scratch, base.from, step.index, base.image, read);
        // With a reach of 5 and damage in columns 10 to 20, `changed` spans 5 to 25 and `read` 0
        // to 30, if the image is wide enough.
        apply_adjustment_layer_into(cache.scratch, level.image, *step.layer, step.opacity,
                                    step.clip_base, read, changed);
      }
      const PixelRect ran = changed == whole ? whole : grow_rect(changed, step.reach, whole);
      cache.pixels_run += uint64_t(ran.width()) * uint64_t(ran.height());
      // Recorded even when `changed` is empty, or the same mismatch would come up again on the
      // next call.
      level.below.assign(stack.begin(), stack.begin() + static_cast<ptrdiff_t>(count));
      level.background = background;
    }
    base = SpatialBase{&level.image, count, changed};
  }
  return base;
}

}  // namespace morv::compositor_detail
