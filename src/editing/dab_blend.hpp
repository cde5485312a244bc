// The round dab's per-pixel work over a run of one tile row: its coverage
// from the dab's geometry, and its paint and erase blends, eight pixels at a
// time. Every byte equals what the one-pixel formulas give with round_byte.
#pragma once

#include <cstdint>

#include "editing/dab_geometry.hpp"

namespace morv {

// The dab's fall-off for pixels x0 .. x0 + n - 1 of row y, 0 where the pixel
// centre lies outside the dab (d > r); whether any is above 0. dx2[i] holds
// the squared horizontal distance of column x0 + i.
bool round_dab_coverage(const RoundDab& dab, const float* dx2, int64_t y, int32_t n, float* out);

// The columns of one row that a round dab may cover (lo .. hi, inside its
// box) and those it surely covers fully (full_lo .. full_hi, coverage
// exactly 1; none when full_lo > full_hi): the chords of its rim and of its
// flat inside, their radii moved out and in by a millionth, far more than
// the rounding of the float distance, which is exact enough while every
// coordinate stays below 2^22 (float pixel positions are then exact). Beyond
// that each row is its whole box row, none of it surely covered.
struct DabRow {
  int64_t lo, hi, full_lo, full_hi;
};
// Rows y0 .. y0 + count - 1 of the dab, count at most 256.
void round_dab_rows(const RoundDab& dab, int64_t y0, int32_t count, DabRow* out);

// `color` (packed straight RGBA) painted over n straight RGBA pixels, each at
// its coverage (at most 1 counts); a coverage not above 0 leaves the pixel.
void paint_dab_run(uint8_t* px, const float* coverage, int32_t n, uint32_t color);

// Rows of a round dab painted without a clip, one run each, at px: pixel i
// of a run has the coverage of dx2[i] (which holds a multiple of 8 values, those
// past n ignored), pixels [full_from, full_to) surely coverage 1. Within `room`
// pixels from px, eight-pixel steps may read and write back pixels past n
// unchanged.
// No member initialisers: a tile's table of runs is filled only as far as
// its dab's rows reach, and zeroing the rest at every dab costs more than
// painting its rim.
struct DabRowRun {
  int64_t y;
  const float* dx2;
  uint8_t* px;
  int32_t n;
  int32_t full_from, full_to;
  int32_t room;
};
void paint_dab_rows(const RoundDab& dab, const DabRowRun* runs, int32_t count, uint32_t color);

// Each pixel's alpha scaled by 1 - coverage × t (t the colour's alpha / 255),
// its colour bytes kept; transparent pixels and a coverage not above 0 stay.
void erase_dab_run(uint8_t* px, const float* coverage, int32_t n, float t);

// round_byte of n values, as the blends above round: truncation leaves an
// exact fraction, and comparing it with one half rounds halves away from
// zero for every float (floor(v + 0.5f) would take 0.49999997f up to 1).
void round_to_bytes(const float* v, int32_t n, uint8_t* out);

}  // namespace morv
