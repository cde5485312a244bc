// Small value types of the document: 2D points in document pixels, integer
// points, canvas sizes and colours.
#pragma once

#include <array>
#include <cstdint>

namespace morv {

// A point or vector in document pixels (x right, y down), 32-bit floats.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  friend bool operator==(const Vec2&, const Vec2&) = default;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
};

// An integer document position (raster and mask origins).
struct IVec2 {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IVec2&, const IVec2&) = default;
};

// Canvas size in pixels.
struct Size2u {
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const Size2u&, const Size2u&) = default;
};

// Straight (not premultiplied) R, G, B, A bytes.
using Rgba = std::array<uint8_t, 4>;
using Rgb = std::array<uint8_t, 3>;

}  // namespace morv
