/*
 * Row loops without shared state, each built for AVX2 and for the baseline processor, with the
 * fitting one picked at run time. The weighted sum and the two rounding loops take whole vector
 * blocks first and finish the rest of the row one element at a time. Sharpening treats the first
 * and last pixel apart, since they lack a neighbour in the row, and runs one flat loop over the
 * bytes between them.
 */
#include "editing/pixel_rows.hpp"

#include <cmath>
#include <cstring>

namespace morv {
namespace {

constexpr size_t kLanes = 8;
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));
using U8 = uint8_t __attribute__((vector_size(8)));
using B32 = uint8_t __attribute__((vector_size(32)));


}  // namespace

// Eight independent sums per block: an addition waits for the one before it
// in its own lane only, so eight chains keep both adders busy.
[[gnu::target_clones("avx2", "default")]] void weighted_sum_rows(const float* const* rows,
                                                                  const float* weights,
                                                                  size_t taps, float* out,
                                                                  size_t n) {
  constexpr size_t kBlock = 8 * kLanes;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    F8 a0{}, a1{}, a2{}, a3{}, a4{}, a5{}, a6{}, a7{};
    for (size_t j = 0; j < taps; ++j) {
      const F8 w = F8{} + weights[j];
      const float* r = rows[j] + i;
      F8 s0, s1, s2, s3, s4, s5, s6, s7;
      // memcpy loads and stores let the rows start at any float, without the 32-byte alignment
      // that a dereferenced F8 pointer would need.
      std::memcpy(&s0, r, sizeof s0);
      std::memcpy(&s1, r + kLanes, sizeof s1);
      std::memcpy(&s2, r + 2 * kLanes, sizeof s2);
      std::memcpy(&s3, r + 3 * kLanes, sizeof s3);
      std::memcpy(&s4, r + 4 * kLanes, sizeof s4);
      std::memcpy(&s5, r + 5 * kLanes, sizeof s5);
      std::memcpy(&s6, r + 6 * kLanes, sizeof s6);
      std::memcpy(&s7, r + 7 * kLanes, sizeof s7);
      a0 += w * s0;
      a1 += w * s1;
      a2 += w * s2;
      a3 += w * s3;
      a4 += w * s4;
      a5 += w * s5;
      a6 += w * s6;
      a7 += w * s7;
    }
    std::memcpy(out + i, &a0, sizeof a0);
    std::memcpy(out + i + kLanes, &a1, sizeof a1);
    std::memcpy(out + i + 2 * kLanes, &a2, sizeof a2);
    std::memcpy(out + i + 3 * kLanes, &a3, sizeof a3);
    std::memcpy(out + i + 4 * kLanes, &a4, sizeof a4);
    std::memcpy(out + i + 5 * kLanes, &a5, sizeof a5);
    std::memcpy(out + i + 6 * kLanes, &a6, sizeof a6);
    std::memcpy(out + i + 7 * kLanes, &a7, sizeof a7);
  }
  // The elements short of a full block: with n = 70 the block loop covers 0…63 and this one 64…69,
  // adding the taps in the same order.
  for (; i < n; ++i) {
    float sum = 0.0f;
    for (size_t j = 0; j < taps; ++j) sum += weights[j] * rows[j][i];
    out[i] = sum;
  }
}

[[gnu::target_clones("avx2", "default")]] void bytes_to_floats(const uint8_t* src, float* out,
                                                                size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(src[i]);
}

[[gnu::target_clones("avx2", "default")]] void round_floats_to_bytes(const float* v, uint8_t* out,
                                                                      size_t n) {
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    F8 x;
    std::memcpy(&x, v + i, sizeof x);
    // x − trunc(x) is exact, so this is std::round for every x ≥ 0; negative
    // values end at 0 either way.
    I8 t = __builtin_convertvector(x, I8);
    const F8 frac = x - __builtin_convertvector(t, F8);
    // Subtracting the −1 mask adds 1 where the fraction is at least a half: 2.5 truncates to 2,
    // leaves 0.5 and becomes 3, while 2.4 stays 2.
    t -= (frac >= 0.5f);  // a true comparison is −1
    t = t < 0 ? I8{} : t;
    t = t > 255 ? I8{} + 255 : t;
    // The low byte of each lane, gathered by one shuffle.
    const B32 lanes = reinterpret_cast<B32>(t);
    // After the clamp each lane fits in its lowest byte, which comes first in the lane on a
    // little-endian processor; hence every fourth index.
    const U8 bytes = __builtin_shufflevector(lanes, lanes, 0, 4, 8, 12, 16, 20, 24, 28);
    std::memcpy(out + i, &bytes, sizeof bytes);
  }
  for (; i < n; ++i) {
    const float r = std::round(v[i]);
    // Clamped before the cast, as converting a float outside the byte range to uint8_t is
    // undefined.
    out[i] = r <= 0.0f ? 0 : r >= 255.0f ? 255 : static_cast<uint8_t>(r);
  }
}

// Gives the values that a trip through bytes and back would give, without leaving floats. The
// steps must stay in line with round_floats_to_bytes for that to hold.
[[gnu::target_clones("avx2", "default")]] void round_floats_in_place(float* v, size_t n) {
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    F8 x;
    std::memcpy(&x, v + i, sizeof x);
    I8 t = __builtin_convertvector(x, I8);
    const F8 frac = x - __builtin_convertvector(t, F8);
    t -= (frac >= 0.5f);
    t = t < 0 ? I8{} : t;
    t = t > 255 ? I8{} + 255 : t;
    x = __builtin_convertvector(t, F8);
    std::memcpy(v + i, &x, sizeof x);
  }
  for (; i < n; ++i) {
    const float r = std::round(v[i]);
    v[i] = r <= 0.0f ? 0.0f : r >= 255.0f ? 255.0f : r;
  }
}

// The sums wrap at 65536, so an accumulator starting from 0 holds at most 257 rows of 255 (65535)
// for certain.
[[gnu::target_clones("avx2", "default")]] void add_bytes_row(uint16_t* acc, const uint8_t* src,
                                                              size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] = static_cast<uint16_t>(acc[i] + src[i]);
}

[[gnu::target_clones("avx2", "default")]] void add_one_row(uint16_t* count, size_t n) {
  for (size_t i = 0; i < n; ++i) count[i] = static_cast<uint16_t>(count[i] + 1);
}

[[gnu::target_clones("avx2", "default")]] void add_difference_row(double* acc, const double* hi,
                                                                   const double* lo, size_t n) {
  // The difference is formed and rounded first, then added; regrouping as (acc + hi) − lo could
  // change the last bits of the doubles.
  for (size_t i = 0; i < n; ++i) acc[i] += hi[i] - lo[i];
}

}  // namespace morv

namespace morv {
namespace {

// The weights add up to 1, so a flat area keeps its value. A centre of 100 among neighbours of 90
// gives 500 − 360 = 140.
uint8_t sharpen_value(int c, int l, int r, int u, int d) {
  const int v = 5 * c - l - r - u - d;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// left and right are pixel indices, not byte offsets; at an end of the row the caller passes x
// itself, which repeats the edge pixel.
void sharpen_pixel(const uint8_t* up, const uint8_t* mid, const uint8_t* dn, uint8_t* out,
                   size_t x, size_t left, size_t right) {
  for (size_t c = 0; c < 3; ++c) {
    const size_t i = x * 4 + c;
    out[i] = sharpen_value(mid[i], mid[left * 4 + c], mid[right * 4 + c], up[i], dn[i]);
  }
  out[x * 4 + 3] = mid[x * 4 + 3];
}

}  // namespace

// Whole numbers in 16-bit lanes: the same bytes as any wider arithmetic.
[[gnu::target_clones("avx2", "default")]] void sharpen_row(const uint8_t* up, const uint8_t* mid,
                                                            const uint8_t* dn, uint8_t* out,
                                                            size_t w) {
  sharpen_pixel(up, mid, dn, out, 0, 0, w > 1 ? 1 : 0);
  // The single pixel is already written, and w − 2 below would wrap around.
  if (w == 1) return;
  const size_t end = (w - 1) * 4;
  for (size_t i = 4; i < end; ++i) {
    // The result lies between −1020 and 1275, well inside 16 bits. The neighbours are read from
    // mid after earlier bytes of out are written, so out must not overlap the input rows.
    const int16_t v = static_cast<int16_t>(5 * int16_t{mid[i]} - int16_t{mid[i - 4]} -
                                           int16_t{mid[i + 4]} - int16_t{up[i]} - int16_t{dn[i]});
    out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  // The loop above sharpened alpha along with the colours to stay free of branches; this puts the
  // source alpha back, from byte 7, the alpha of pixel 1.
  for (size_t i = 7; i < end; i += 4) out[i] = mid[i];
  sharpen_pixel(up, mid, dn, out, w - 1, w - 2, w - 1);
}

}  // namespace morv
