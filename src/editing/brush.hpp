// Pixel tools on a Raster: round and stamp dabs (paint and erase), clone and
// healing dabs, the local retouch effects along a segment, and the true
// source-over merge of one raster onto another (Merge down, Flatten).
// Centres and radii are in document pixels; colours are packed straight RGBA
// (R in the lowest byte). Everything here only changes pixels: saving tiles
// for undo is the caller's work.
#pragma once

#include <cstdint>
#include <vector>

#include "model/raster.hpp"
#include "model/types.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// A custom brush tip: one coverage byte per pixel, rows from the top-left.
// A stamp whose coverage holds fewer than width × height bytes paints nothing.
struct BrushStamp {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> coverage;
  friend bool operator==(const BrushStamp&, const BrushStamp&) = default;
};

// In the order of the tools.
enum class LocalEffect : uint8_t {
  Dodge,
  Burn,
  SpongeSaturate,
  SpongeDesaturate,
  LocalBlur,
  LocalSharpen,
};

// One round dab with a linear fall-off from hardness × radius to the rim.
// A clip mask's alpha / 255 scales the coverage. Erasing lowers the alpha of
// non-transparent pixels and keeps their colour bytes.
void paint_round_dab(Raster& raster, Vec2 centre, float radius, float hardness, uint32_t color,
                     bool erase, const Raster* clip_mask = nullptr);

// One stamp dab: the stamp stretched to a size × size square centred on the
// centre, nearest sample.
void paint_stamp_dab(Raster& raster, Vec2 centre, float size, uint32_t color,
                     const BrushStamp& stamp, bool erase, const Raster* clip_mask = nullptr);

// Copies the pixels at centre + offset under a round dab; every source is
// read before anything is written, so overlapping source and target are safe.
void clone_from_offset(Raster& raster, Vec2 centre, float radius, float hardness, Vec2 offset,
                       float opacity);

// Like clone_from_offset, with the source's colours shifted so that their
// alpha-weighted mean matches the destination's under the dab.
void heal_from_offset(Raster& raster, Vec2 centre, float radius, float hardness, Vec2 offset,
                      float opacity);

// Where retouch_segment places its dabs: both ends included, spaced by at
// most max(0.3 × radius, 1).
std::vector<Vec2> retouch_dab_centres(Vec2 start, Vec2 end, float radius);

// One local effect dabbed along a segment. Each dab reads the pixels as they
// were before that dab; transparent pixels and alpha never change.
void retouch_segment(Raster& raster, Vec2 start, Vec2 end, float radius, float hardness,
                     float strength, LocalEffect effect);

// Source-over with true alpha of src onto dst at the given opacity. A mask
// pixel's red / 255 scales the source where that pixel's alpha is not 0.
// Visits the source's tiles only, and reports them; once cancelled it stops
// early with a partial result.
void composite_over(Raster& dst, const Raster& src, float opacity, const Raster* mask = nullptr,
                    ProgressSpan progress = {});

}  // namespace morv
