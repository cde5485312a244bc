// Small colour functions shared by the adjustments, the local retouch and the
// filters: the HSL of a pixel and its inverse, luma, curve tables, and the
// luma plane with its Sobel gradient. All arithmetic is in 32-bit floats.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/adjustment.hpp"

namespace morv {

// Hue as a fraction of a turn (0..1), saturation and lightness 0..1.
struct Hsl {
  float h = 0.0f;
  float s = 0.0f;
  float l = 0.0f;
};

// The HSL of straight R, G, B bytes; a grey pixel has hue and saturation 0.
Hsl pixel_hsl(uint8_t r, uint8_t g, uint8_t b);

// HSL back to bytes, each rounded half away from zero: R in the lowest byte,
// then G, then B, the top byte 0.
uint32_t hsl_to_rgb(float h, float s, float l);

// 0.299 R + 0.587 G + 0.114 B on byte values, the R and G terms added first.
inline float luma(float r, float g, float b) { return (0.299f * r + 0.587f * g) + 0.114f * b; }

// Output byte for every input 0..255 of a monotone cubic curve through the
// points (x, y); fewer than two distinct x give the identity.
std::array<uint8_t, 256> build_curve_lut(const std::vector<CurvePoint>& points);

// Luma of every pixel of a straight RGBA8 buffer, row by row. Empty when the
// buffer holds fewer than width × height pixels.
std::vector<float> luma_plane(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height);

// Sobel gradient magnitude of a width × height plane, edges read as clamped
// positions. Empty when the plane holds fewer than width × height values.
std::vector<float> sobel_magnitude(const std::vector<float>& plane, uint32_t width,
                                   uint32_t height);

// The same two planes in memory first written by their own bands, on all
// cores, for the whole-picture filters: `pixels` and `plane` hold at least
// width × height pixels or values.
std::unique_ptr<float[]> luma_values(const uint8_t* pixels, size_t width, size_t height);
std::unique_ptr<float[]> sobel_values(const float* plane, size_t width, size_t height);

}  // namespace morv
