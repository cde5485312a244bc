// Numeric rules shared by all pixel and geometry code: saturating float→integer
// conversions, rounding and byte clamping without undefined behaviour, and the
// FNV-1a constants of every fingerprint.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace morv {

// Float → integer as a saturating truncation: NaN gives 0, values beyond the
// type's range (infinities included) give its nearest limit. A plain
// static_cast is undefined behaviour for those inputs.
template <std::integral Int, std::floating_point F>
constexpr Int sat_cast(F v) {
  if (std::isnan(v)) return 0;
  // Both limits of every integer type up to 64 bits are powers of two (or one
  // less), so the comparison bounds below are exact after conversion to F.
  constexpr F lo = static_cast<F>(std::numeric_limits<Int>::min());
  constexpr F hi = static_cast<F>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// Rounding of this system: halves away from zero (std::round, never rint).
inline float round_half_away(float v) { return std::round(v); }
inline double round_half_away(double v) { return std::round(v); }

// Clamp to 0..255, then drop the fraction; NaN gives 0.
inline uint8_t trunc_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}
inline uint8_t trunc_byte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(v);
}

// Round halves away from zero, then clamp to 0..255; NaN gives 0.
inline uint8_t round_byte(float v) { return trunc_byte(std::round(v)); }
inline uint8_t round_byte(double v) { return trunc_byte(std::round(v)); }

// Minimum and maximum that ignore a NaN argument (fmin/fmax semantics).
inline float nan_min(float a, float b) { return std::fmin(a, b); }
inline float nan_max(float a, float b) { return std::fmax(a, b); }
inline double nan_min(double a, double b) { return std::fmin(a, b); }
inline double nan_max(double a, double b) { return std::fmax(a, b); }

// Floor and ceil straight to a saturated integer.
template <std::integral Int, std::floating_point F>
constexpr Int floor_to(F v) {
  return sat_cast<Int>(std::floor(v));
}
template <std::integral Int, std::floating_point F>
constexpr Int ceil_to(F v) {
  return sat_cast<Int>(std::ceil(v));
}
template <std::integral Int, std::floating_point F>
constexpr Int round_to(F v) {
  return sat_cast<Int>(std::round(v));
}

inline constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
inline constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// One FNV-1a step over a whole 64-bit value (wraps modulo 2^64).
constexpr uint64_t fnv_mix(uint64_t h, uint64_t v) { return (h ^ v) * kFnvPrime; }

inline uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
inline uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// 2π as the 32-bit float this system's geometry is written against.
inline constexpr float kTwoPiF = 6.2831855f;
inline constexpr float kPiF = 3.1415927f;

}  // namespace morv
