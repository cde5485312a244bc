// Row loops of the blurs, vectorised for the processor at hand: each lane
// does exactly the scalar IEEE operations of its element, so every processor
// gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morv {

// out[i] = Σ weights[j] × rows[j][i] for j = 0 … taps − 1, added in that
// order from 0 for every i; a block of outputs stays in registers across all
// taps.
void weighted_sum_rows(const float* const* rows, const float* weights, size_t taps, float* out,
                       size_t n);
void bytes_to_floats(const uint8_t* src, float* out, size_t n);
// Round half away from zero, then clamp to 0..255; v must not be NaN.
void round_floats_to_bytes(const float* v, uint8_t* out, size_t n);
// The same rounded and clamped values kept as floats, in place.
void round_floats_in_place(float* v, size_t n);
// acc[i] += src[i].
void add_bytes_row(uint16_t* acc, const uint8_t* src, size_t n);
void add_one_row(uint16_t* count, size_t n);
// acc[i] += hi[i] − lo[i].
void add_difference_row(double* acc, const double* hi, const double* lo, size_t n);

}  // namespace morv

namespace morv {

// One row of Sharpen: 5·c minus the four neighbours, clamped, for R, G and B;
// alpha copied. up, mid and dn are the rows above, at and below (repeated at
// the picture's edges), w ≥ 1 pixels each.
void sharpen_row(const uint8_t* up, const uint8_t* mid, const uint8_t* dn, uint8_t* out,
                 size_t w);

}  // namespace morv
