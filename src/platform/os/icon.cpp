/*
 * Draws the icon by turning each pixel centre's signed distance from a shape's edge into coverage,
 * then into alpha. app_icon scales a 256-unit layout to the requested size, lays the tile on
 * transparent pixels, then puts the discs over it in table order. That order matters, since blend
 * mixes with what the buffer already holds.
 */
#include "platform/os/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.hpp"

namespace morv {
namespace {

struct Disc {
  float x, y;
  std::array<float, 3> color;
};

constexpr std::array<Disc, 4> kDiscs{{
    {101, 101, {222, 49, 49}},
    {155, 101, {243, 199, 45}},
    {101, 155, {58, 181, 76}},
    {155, 155, {44, 110, 222}},
}};

void blend(uint8_t* px, const std::array<float, 3>& color, float a) {
  for (int c = 0; c < 3; ++c) {
    px[c] = trunc_byte(a * color[c] + (1.0f - a) * static_cast<float>(px[c]));
  }
  px[3] = trunc_byte((a + (1.0f - a) * static_cast<float>(px[3]) / 255.0f) * 255.0f);
}

}  // namespace

IconPicture app_icon(uint32_t size) {
  IconPicture icon;
  icon.size = size;
  if (size == 0) return icon;
  // Widened before multiplying, so a large side does not overflow 32 bits.
  icon.rgba.assign(size_t{size} * size * 4, 0);
  const float n = static_cast<float>(size);
  const float u = n / 256.0f;
  const float c = n / 2.0f;
  // Half side less margin and corner radius: 128 - 14 - 52 = 62 at size 256.
  const float h = c - 14.0f * u - 52.0f * u;
  const float r = 52.0f * u;
  const std::array<float, 3> tile{250, 250, 252};

  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      const float qx = std::fabs(static_cast<float>(x) + 0.5f - c) - h;
      const float qy = std::fabs(static_cast<float>(y) + 0.5f - c) - h;
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      // Negative inside the rounded square. At size 256 in row 127, x = 241 gives 51.5 - 52 =
      // -0.5, full coverage; x = 242 gives 0.5, none.
      const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
      const float k = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (k > 0.0f) {
        const float a = static_cast<float>(trunc_byte(k * 255.0f)) / 255.0f;
        blend(&icon.rgba[(size_t{y} * size + x) * 4], tile, a);
      }
    }
  }

  const float rho = 46.0f * u;
  for (const Disc& disc : kDiscs) {
    const float cx = disc.x * u, cy = disc.y * u;
    // The extra pixel leaves room for the soft rim; negatives are clamped before the unsigned
    // cast.
    const uint32_t x0 = sat_cast<uint32_t>(std::max(cx - rho - 1.0f, 0.0f));
    const uint32_t x1 = std::min(size, sat_cast<uint32_t>(cx + rho + 1.0f));
    const uint32_t y0 = sat_cast<uint32_t>(std::max(cy - rho - 1.0f, 0.0f));
    const uint32_t y1 = std::min(size, sat_cast<uint32_t>(cy + rho + 1.0f));
    for (uint32_t y = y0; y < y1; ++y) {
      for (uint32_t x = x0; x < x1; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - cx;
        const float dy = static_cast<float>(y) + 0.5f - cy;
        const float k = std::clamp(rho - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
        if (k > 0.0f) {
          // Full coverage gives 205 / 255, about 0.8, so colours underneath show through.
          const float a = static_cast<float>(trunc_byte(k * 205.0f)) / 255.0f;
          blend(&icon.rgba[(size_t{y} * size + x) * 4], disc.color, a);
        }
      }
    }
  }
  return icon;
}

}  // namespace morv
