/*
 * Converts pixels to HSL and back, tabulates tone curves, and computes luma and its gradient. The
 * curve table sorts and thins the points, derives a tangent at each, limits the tangents so that
 * no segment overshoots, then evaluates all 256 inputs in one sweep. Luma and Sobel each have one
 * banded worker behind two entry points: the vector forms check the buffer size, the pointer forms
 * leave that to the caller.
 */
#include "editing/color_math.hpp"

#include <algorithm>
#include <cmath>

#include "base/num.hpp"
#include "editing/row_bands.hpp"

namespace morv {

Hsl pixel_hsl(uint8_t rb, uint8_t gb, uint8_t bb) {
  const float r = static_cast<float>(rb) / 255.0f;
  const float g = static_cast<float>(gb) / 255.0f;
  const float b = static_cast<float>(bb) / 255.0f;
  const float mx = std::max(r, std::max(g, b));
  const float mn = std::min(r, std::min(g, b));
  Hsl out;
  out.l = (mx + mn) * 0.5f;
  const float span = mx - mn;
  // Greys leave here with hue and saturation 0; black and white would otherwise divide by zero
  // below.
  if (std::fabs(span) < 1e-6f) return out;
  out.s = out.l > 0.5f ? span / (2.0f - mx - mn) : span / (mx + mn);
  if (r == mx) {
    // The 6 keeps the hue from going negative when blue exceeds green: (255, 0, 128) gives (-0.502
    // + 6) / 6, about 0.916.
    out.h = ((g - b) / span + (g < b ? 6.0f : 0.0f)) / 6.0f;
  } else if (g == mx) {
    out.h = ((b - r) / span + 2.0f) / 6.0f;
  } else {
    out.h = ((r - g) / span + 4.0f) / 6.0f;
  }
  return out;
}

namespace {

// One colour channel along the hue circle: it climbs from p to q over the first sixth, holds q up
// to a half, and is back at p from two thirds on. A single wrap is enough, since the callers shift
// a hue of 0..1 by at most a third.
float hue_channel(float p, float q, float t) {
  // Strict comparisons: t = 1 exactly stays 1 and lands in the last piece.
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

}  // namespace

uint32_t hsl_to_rgb(float h, float s, float l) {
  if (s <= 0.0f) {
    const uint32_t v = round_byte(l * 255.0f);
    return v | (v << 8) | (v << 16);
  }
  // p and q are the lowest and highest channel values. Pure red (h 0, s 1, l 0.5) gives q = 1 and
  // p = 0; R is read at 1/3 and gets q, while G and B get p, so the result is 0x0000FF.
  const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float p = 2.0f * l - q;
  const uint32_t r = round_byte(hue_channel(p, q, h + 1.0f / 3.0f) * 255.0f);
  const uint32_t g = round_byte(hue_channel(p, q, h) * 255.0f);
  const uint32_t b = round_byte(hue_channel(p, q, h - 1.0f / 3.0f) * 255.0f);
  return r | (g << 8) | (b << 16);
}

std::array<uint8_t, 256> build_curve_lut(const std::vector<CurvePoint>& points) {
  std::array<uint8_t, 256> lut;
  // Filled with the identity first, because both early returns hand it back as it is.
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(i);
  if (points.size() < 2) return lut;

  std::vector<CurvePoint> sorted = points;
  // The sort must be stable for the rule below: of (100, 50) then (100, 80), the output 50 stays.
  // Dropping repeats also leaves xs strictly increasing, so no segment has zero width.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.first < b.first; });
  // Of several points at one x the first given wins.
  std::vector<float> xs, ys;
  for (const CurvePoint& p : sorted) {
    if (!xs.empty() && xs.back() == static_cast<float>(p.first)) continue;
    xs.push_back(static_cast<float>(p.first));
    ys.push_back(static_cast<float>(p.second));
  }
  const size_t n = xs.size();
  if (n < 2) return lut;

  std::vector<float> d(n - 1), m(n);
  for (size_t k = 0; k + 1 < n; ++k) d[k] = (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]);
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  for (size_t k = 1; k + 1 < n; ++k) {
    // A tangent of 0 where the slope changes sign or vanishes keeps the curve from passing beyond
    // a peak or a dip.
    m[k] = d[k - 1] * d[k] <= 0.0f ? 0.0f : (d[k - 1] + d[k]) * 0.5f;
  }
  // Fritsch-Carlson, in segment order: a shared tangent may be limited twice.
  for (size_t k = 0; k + 1 < n; ++k) {
    // A flat segment needs both tangents at 0 to stay flat, and its zero slope can't be divided
    // by.
    if (d[k] == 0.0f) {
      m[k] = 0.0f;
      m[k + 1] = 0.0f;
      continue;
    }
    const float a = m[k] / d[k];
    const float b = m[k + 1] / d[k];
    const float len2 = a * a + b * b;
    // Tangents too steep for their segment would overshoot, so the pair is scaled back to length
    // 3. With slopes 0.1 then 1.9, the middle tangent starts at 1.0; the first segment sees ratios
    // 1 and 10, and the tangent drops to about 0.30.
    if (len2 > 9.0f) {
      const float tau = 3.0f / std::sqrt(len2);
      m[k] = tau * a * d[k];
      m[k + 1] = tau * b * d[k];
    }
  }

  size_t k = 0;
  for (int i = 0; i < 256; ++i) {
    const float v = static_cast<float>(i);
    // Inputs outside the points hold the end values: with (50, 20) and (200, 230), 0..50 give 20
    // and 200..255 give 230. This also keeps k + 1 within xs in the search below.
    if (v <= xs[0]) {
      lut[i] = round_byte(ys[0]);
      continue;
    }
    if (v >= xs[n - 1]) {
      lut[i] = round_byte(ys[n - 1]);
      continue;
    }
    // v only grows, so the first segment ending at or after it never moves back.
    while (xs[k + 1] < v) ++k;
    const float h = xs[k + 1] - xs[k];
    const float t = (v - xs[k]) / h;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Cubic Hermite form; h turns tangents per input unit into tangents per segment. For (0, 0) to
    // (255, 255), input 51 has t = 0.2 and gives (0.128 + 0.104 - 0.032) × 255 = 51.
    const float y = (2.0f * t3 - 3.0f * t2 + 1.0f) * ys[k] + (t3 - 2.0f * t2 + t) * h * m[k] +
                    (3.0f * t2 - 2.0f * t3) * ys[k + 1] + (t3 - t2) * h * m[k + 1];
    lut[i] = round_byte(y);
  }
  return lut;
}

namespace {

void fill_luma(const uint8_t* pixels, size_t count, float* out) {
  RowBands(count, size_t{1} << 16).run({}, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const uint8_t* p = pixels + i * 4;
      out[i] = luma(p[0], p[1], p[2]);
    }
  });
}

// Bands read rows just beyond their own from the plane, so out must be a separate buffer. A step
// from 0 to 100 between the left and right columns gives gx = 400 and gy = 0.
void fill_sobel(const float* plane, size_t w, size_t height, float* out) {
  RowBands(height).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float* top = plane + (y == 0 ? 0 : y - 1) * w;
      const float* mid = plane + y * w;
      const float* bot = plane + (y + 1 == height ? y : y + 1) * w;
      for (size_t x = 0; x < w; ++x) {
        const size_t l = x == 0 ? 0 : x - 1;
        const size_t r = x + 1 == w ? x : x + 1;
        const float gx = (top[r] + 2.0f * mid[r] + bot[r]) - (top[l] + 2.0f * mid[l] + bot[l]);
        const float gy = (bot[l] + 2.0f * bot[x] + bot[r]) - (top[l] + 2.0f * top[x] + top[r]);
        out[y * w + x] = std::sqrt(gx * gx + gy * gy);
      }
    }
  });
}

}  // namespace

std::vector<float> luma_plane(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
  // Multiplied in 64 bits, since two 32-bit sides can overflow a 32-bit product.
  const uint64_t count = uint64_t{width} * height;
  if (pixels.size() / 4 < count) return {};
  std::vector<float> out(static_cast<size_t>(count));
  fill_luma(pixels.data(), out.size(), out.data());
  return out;
}

std::vector<float> sobel_magnitude(const std::vector<float>& plane, uint32_t width,
                                   uint32_t height) {
  const uint64_t count = uint64_t{width} * height;
  if (plane.size() < count) return {};
  std::vector<float> out(static_cast<size_t>(count));
  fill_sobel(plane.data(), width, height, out.data());
  return out;
}

std::unique_ptr<float[]> luma_values(const uint8_t* pixels, size_t width, size_t height) {
  // The floats start uninitialised, unlike a vector's, so the fill has to write each one.
  auto out = std::make_unique_for_overwrite<float[]>(width * height);
  fill_luma(pixels, width * height, out.get());
  return out;
}

std::unique_ptr<float[]> sobel_values(const float* plane, size_t width, size_t height) {
  auto out = std::make_unique_for_overwrite<float[]>(width * height);
  fill_sobel(plane, width, height, out.get());
  return out;
}

}  // namespace morv
