// Round and stamp dabs, clone and heal dabs, and the source-over merge.
// The round dab works tile by tile on rows of pixels, the other loops go
// through tile cursors instead of Raster::get_pixel/set_pixel; all of them
// write the same bytes and create the same tiles as those would.
#include "editing/brush.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.hpp"
#include "editing/dab_blend.hpp"
#include "editing/dab_geometry.hpp"
#include "editing/tile_cursor.hpp"

namespace morv {
namespace {

float unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

// A clip mask that is the painted raster itself is read as it was before the
// dab: each pixel's mask value is read before that pixel is written, so a
// copy taken first gives the same coverage.
struct ClipView {
  Raster copy;
  const Raster* mask = nullptr;
  ClipView(const Raster& target, const Raster* clip) : mask(clip) {
    if (clip == &target) {
      copy = *clip;
      mask = &copy;
    }
  }
};

struct CopySample {
  int32_t x;
  int32_t y;
  float falloff;
  uint32_t src;
};

// Every pixel of the dab (d ≤ r) with its fall-off and the source pixel at
// (round(px + dx), round(py + dy)), read before anything is written.
template <class Fn>
void visit_copy_dab(const RoundDab& dab, Vec2 offset, Fn fn) {
  for (int64_t py = dab.y0; py <= dab.y1; ++py) {
    for (int64_t px = dab.x0; px <= dab.x1; ++px) {
      const float d = dab.distance(px, py);
      if (d > dab.r) continue;
      const int32_t sx = round_to<int32_t>(static_cast<float>(px) + offset.x);
      const int32_t sy = round_to<int32_t>(static_cast<float>(py) + offset.y);
      fn(static_cast<int32_t>(px), static_cast<int32_t>(py), dab.falloff(d), sx, sy);
    }
  }
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void blend_samples(Raster& raster, const std::vector<CopySample>& samples) {
  TileEditor editor(raster);
  for (const CopySample& s : samples) {
    if (!(s.falloff > 0.0f)) continue;
    blend_dab_bytes(editor.write(s.x, s.y), s.src, s.falloff);
  }
}

// The part of a round dab inside one tile. The tile is written (created or
// unshared) only once a row has a pixel to change, as a per-pixel write would.
// `band` holds the dab's rows of the tile's row of tiles, from its first.
void round_dab_tile(Raster& raster, const RoundDab& dab, TileKey key, const DabRow* band,
                    uint32_t color, bool erase, const Raster* clip_mask) {
  const int64_t left = int64_t{key.tx} * kTileSize, top = int64_t{key.ty} * kTileSize;
  const int64_t x0 = std::max(dab.x0, left), x1 = std::min(dab.x1, left + kTileSize - 1);
  const int64_t y0 = std::max(dab.y0, top), y1 = std::min(dab.y1, top + kTileSize - 1);
  const Tile* clip_tile = clip_mask ? clip_mask->find_tile(key) : nullptr;
  // No clip tile means a clip alpha of 0 here; no tile to erase means nothing opaque.
  if (clip_mask && !clip_tile) return;
  const Tile* existing = raster.find_tile(key);
  if (erase && !existing) return;
  const float t = unit(static_cast<uint8_t>(color >> 24));
  // Room for the eight-pixel steps of the last columns, whose lanes past
  // the dab are read and discarded; only those are zeroed, not the whole
  // array at every dab.
  std::array<float, kTileSize + 8> dx2, coverage;
  const size_t columns = static_cast<size_t>(x1 - x0 + 1);
  for (size_t i = 0; i < columns; ++i) {
    const float dx = static_cast<float>(x0 + static_cast<int64_t>(i)) + 0.5f - dab.x;
    dx2[i] = dx * dx;
  }
  std::fill_n(dx2.begin() + static_cast<ptrdiff_t>(columns), 8, 0.0f);
  // Painting without a clip, a row with a flat inside surely changes the
  // tile; once the tile is written, each row goes to the fused row painter.
  const bool plain = !erase && !clip_mask;
  std::array<DabRow, kTileSize> rows;
  bool flat_inside = false;
  for (int64_t y = y0; y <= y1; ++y) {
    DabRow& span = rows[static_cast<size_t>(y - y0)];
    span = band[y - y0];
    span.lo = std::max(span.lo, x0);
    span.hi = std::min(span.hi, x1);
    span.full_lo = std::max(span.full_lo, span.lo);
    span.full_hi = std::min(span.full_hi, span.hi);
    flat_inside = flat_inside || span.full_lo <= span.full_hi;
  }
  uint8_t* written = plain && flat_inside ? raster.tile_for_write(key).bytes.data() : nullptr;
  std::array<DabRowRun, kTileSize> runs;
  int32_t run_count = 0;
  for (int64_t y = y0; y <= y1; ++y) {
    const DabRow& span = rows[static_cast<size_t>(y - y0)];
    const int64_t lo = span.lo, hi = span.hi;
    if (lo > hi) continue;
    const int32_t n = static_cast<int32_t>(hi - lo + 1);
    const float* row_dx2 = dx2.data() + (lo - x0);
    const size_t row =
        static_cast<size_t>(y - top) * kTileSize * 4 + static_cast<size_t>(lo - left) * 4;
    if (plain && written) {
      const bool flat = span.full_lo <= span.full_hi;
      runs[static_cast<size_t>(run_count++)] = {
          y, row_dx2, written + row, n, flat ? static_cast<int32_t>(span.full_lo - lo) : 0,
          flat ? static_cast<int32_t>(span.full_hi + 1 - lo) : 0,
          static_cast<int32_t>((kTileBytes - row) / 4)};
      continue;
    }
    if (!round_dab_coverage(dab, row_dx2, y, n, coverage.data())) continue;
    if (clip_tile || erase) {
      const uint8_t* clip = clip_tile ? clip_tile->bytes.data() + row : nullptr;
      const uint8_t* pixels = erase ? (written ? written : existing->bytes.data()) + row : nullptr;
      bool changes = false;
      for (int32_t i = 0; i < n; ++i) {
        if (clip) coverage[i] *= unit(clip[4 * i + 3]);
        changes = changes || (coverage[i] > 0.0f && (!pixels || pixels[4 * i + 3] != 0));
      }
      if (!changes) continue;
    }
    if (!written) written = raster.tile_for_write(key).bytes.data();
    if (erase) {
      erase_dab_run(written + row, coverage.data(), n, t);
    } else {
      paint_dab_run(written + row, coverage.data(), n, color);
    }
  }
  paint_dab_rows(dab, runs.data(), run_count, color);
}

}  // namespace

void paint_round_dab(Raster& raster, Vec2 centre, float radius, float hardness, uint32_t color,
                     bool erase, const Raster* clip_mask) {
  const auto dab = RoundDab::make(centre, radius, hardness);
  if (!dab) return;
  const ClipView clip(raster, clip_mask);
  // The box's corners lie within int32, so their tiles' indices do too. A
  // row's chords serve every tile it crosses.
  std::array<DabRow, kTileSize> band;
  for (int64_t ty = dab->y0 >> 8; ty <= dab->y1 >> 8; ++ty) {
    const int64_t y0 = std::max(dab->y0, ty * kTileSize);
    const int64_t y1 = std::min(dab->y1, ty * kTileSize + kTileSize - 1);
    round_dab_rows(*dab, y0, static_cast<int32_t>(y1 - y0 + 1), band.data());
    for (int64_t tx = dab->x0 >> 8; tx <= dab->x1 >> 8; ++tx) {
      round_dab_tile(raster, *dab, {static_cast<int32_t>(tx), static_cast<int32_t>(ty)},
                     band.data(), color, erase, clip.mask);
    }
  }
}

void paint_stamp_dab(Raster& raster, Vec2 centre, float size, uint32_t color,
                     const BrushStamp& stamp, bool erase, const Raster* clip_mask) {
  const uint32_t sw = stamp.width, sh = stamp.height;
  if (sw == 0 || sh == 0 || !(size > 0.0f) || !finite(centre)) return;
  if (stamp.coverage.size() / sw < sh) return;
  const float h = size / 2.0f;
  const float left = centre.x - h, top = centre.y - h;
  const int64_t x0 = floor_to<int32_t>(left), x1 = ceil_to<int32_t>(centre.x + h);
  const int64_t y0 = floor_to<int32_t>(top), y1 = ceil_to<int32_t>(centre.y + h);
  const float t = unit(static_cast<uint8_t>(color >> 24));
  const ClipView clip(raster, clip_mask);
  std::optional<TileReader> clip_reader;
  if (clip.mask) clip_reader.emplace(*clip.mask);
  TileEditor editor(raster);
  for (int64_t py = y0; py <= y1; ++py) {
    const float w = (static_cast<float>(py) + 0.5f - top) / size;
    if (!(w >= 0.0f && w < 1.0f)) continue;
    const uint32_t row = std::min(
        sat_cast<uint32_t>(std::floor(std::min(w, 0.999f) * static_cast<float>(sh))), sh - 1);
    const uint8_t* line = stamp.coverage.data() + size_t{row} * sw;
    for (int64_t px = x0; px <= x1; ++px) {
      const float u = (static_cast<float>(px) + 0.5f - left) / size;
      if (!(u >= 0.0f && u < 1.0f)) continue;
      const uint32_t col = std::min(
          sat_cast<uint32_t>(std::floor(std::min(u, 0.999f) * static_cast<float>(sw))), sw - 1);
      const int32_t x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
      float c = unit(line[col]);
      if (clip_reader) c *= unit(clip_reader->at(x, y)[3]);
      if (!(c > 0.0f)) continue;
      if (erase) {
        if (editor.read(x, y)[3] == 0) continue;
        uint8_t* p = editor.write(x, y);
        p[3] = round_byte((1.0f - t * c) * static_cast<float>(p[3]));
      } else {
        blend_dab_bytes(editor.write(x, y), color, c);
      }
    }
  }
}

void clone_from_offset(Raster& raster, Vec2 centre, float radius, float hardness, Vec2 offset,
                       float opacity) {
  const auto dab = RoundDab::make(centre, radius, hardness);
  if (!dab || !finite(offset)) return;
  const float op = std::clamp(opacity, 0.0f, 1.0f);
  std::vector<CopySample> samples;
  TileReader source(raster);
  visit_copy_dab(*dab, offset, [&](int32_t x, int32_t y, float f, int32_t sx, int32_t sy) {
    const uint8_t* s = source.at(sx, sy);
    const uint8_t alpha = round_byte(static_cast<float>(s[3]) * op);
    samples.push_back({x, y, f, pack_rgba(s[0], s[1], s[2], alpha)});
  });
  blend_samples(raster, samples);
}

void heal_from_offset(Raster& raster, Vec2 centre, float radius, float hardness, Vec2 offset,
                      float opacity) {
  const auto dab = RoundDab::make(centre, radius, hardness);
  if (!dab || !finite(offset)) return;
  const float op = std::clamp(opacity, 0.0f, 1.0f);
  std::vector<CopySample> samples;
  float sum_w = 0.0f;
  std::array<float, 3> sum_d{}, sum_s{};
  TileReader source(raster), target(raster);
  visit_copy_dab(*dab, offset, [&](int32_t x, int32_t y, float f, int32_t sx, int32_t sy) {
    const uint8_t* s = source.at(sx, sy);
    const uint8_t* d = target.at(x, y);
    const float wt = f * unit(s[3]) * unit(d[3]);
    sum_w += wt;
    for (int c = 0; c < 3; ++c) {
      sum_d[c] += wt * static_cast<float>(d[c]);
      sum_s[c] += wt * static_cast<float>(s[c]);
    }
    samples.push_back({x, y, f, pack_bytes(s)});
  });
  // The difference between the weighted mean colours of target and source.
  std::array<float, 3> shift{};
  if (sum_w > 0.0f) {
    for (int c = 0; c < 3; ++c) shift[c] = (sum_d[c] - sum_s[c]) / sum_w;
  }
  for (CopySample& s : samples) {
    uint8_t out[4];
    for (int c = 0; c < 3; ++c) {
      out[c] = round_byte(static_cast<float>((s.src >> (8 * c)) & 255u) + shift[c]);
    }
    out[3] = round_byte(static_cast<float>(s.src >> 24) * op);
    s.src = pack_rgba(out[0], out[1], out[2], out[3]);
  }
  blend_samples(raster, samples);
}

void composite_over(Raster& dst, const Raster& src, float opacity, const Raster* mask,
                    ProgressSpan progress) {
  const float o = std::clamp(opacity, 0.0f, 1.0f);
  // Merging a raster onto itself, or masking by the target, reads the
  // pixels as they were: every pixel is read before it is written.
  Raster src_copy, mask_copy;
  const Raster* source = &src;
  if (&src == &dst) source = &(src_copy = src);
  if (mask == &dst) mask = &(mask_copy = *mask);
  std::optional<TileReader> mask_reader;
  if (mask) mask_reader.emplace(*mask);
  TileEditor editor(dst);
  const size_t tiles = source->tiles().size();
  size_t done = 0;
  for (const auto& [key, tile] : source->tiles()) {
    if (done++ % 16 == 0 && !progress.report(done - 1, tiles)) return;
    const int32_t bx = key.tx * kTileSize, by = key.ty * kTileSize;
    for (int32_t row = 0; row < kTileSize; ++row) {
      const uint8_t* line = tile->bytes.data() + static_cast<size_t>(row) * kTileSize * 4;
      for (int32_t col = 0; col < kTileSize; ++col) {
        const uint8_t* s = line + col * 4;
        const int32_t x = bx + col, y = by + row;
        float l = unit(s[3]) * o;
        if (mask_reader) {
          const uint8_t* m = mask_reader->at(x, y);
          if (m[3] != 0) l *= unit(m[0]);
        }
        if (!(l > 0.0f)) continue;
        uint8_t* d = editor.write(x, y);
        const float m = unit(d[3]);
        const float t = (1.0f - l) * m + l;
        for (int c = 0; c < 3; ++c) {
          d[c] = round_byte(
              (m * static_cast<float>(d[c]) * (1.0f - l) + l * static_cast<float>(s[c])) / t);
        }
        d[3] = round_byte(t * 255.0f);
      }
    }
  }
}

}  // namespace morv
