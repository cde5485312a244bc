// Slow, literal versions of the blurs and fixes whose fast code takes other
// routes (running sums, tables, vector rows): the tests compare them byte for
// byte. Written straight from the formulas, one pixel and one sample at a
// time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/spatial_adjustments.hpp"

namespace morv::reference {

using Bytes = std::vector<uint8_t>;

// The same size and seed give the same bytes, so a failing comparison can be repeated. Alpha is as
// varied as the colours, so callers must not expect opaque pixels.
inline Bytes random_picture(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes px(size_t{w} * h * 4);
  // Smooth areas with noise and a few hard edges, like a photo.
  for (size_t i = 0; i < px.size(); ++i) {
    const size_t p = i / 4, x = p % w, y = p / w;
    // The wrap at 256 makes the hard edges: in row 0 the first channel's base climbs to 252 at x =
    // 36 and drops to 3 at x = 37.
    const int base = int((x * 7 + y * 3 + (i % 4) * 50) % 256);
    px[i] = uint8_t(rng() % 4 == 0 ? rng() % 256 : (base + rng() % 9) % 256);
  }
  return px;
}

// Does no bounds check. Callers clamp or reject their signed coordinates first, as a negative one
// would turn into a huge index.
inline const uint8_t* at(const Bytes& px, uint32_t w, int64_t x, int64_t y) {
  return px.data() + (size_t(y) * w + size_t(x)) * 4;
}

// One axis of a separable blur. k is the index of the kernel's centre, so weight j applies at
// offset j - k, and positions past the border repeat the edge pixel. Each channel is rounded once,
// after the full sum.
inline Bytes convolve_pass(const std::vector<float>& kernel, int64_t k, uint32_t w, uint32_t h,
                           const Bytes& src, bool horizontal) {
  Bytes out(size_t{w} * h * 4, 0);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int64_t j = 0; j < int64_t(kernel.size()); ++j) {
        const int64_t o = j - k;
        const int64_t sx = horizontal ? std::clamp<int64_t>(x + o, 0, w - 1) : x;
        const int64_t sy = horizontal ? y : std::clamp<int64_t>(y + o, 0, h - 1);
        for (int c = 0; c < 4; ++c) sum[c] += kernel[size_t(j)] * float(at(src, w, sx, sy)[c]);
      }
      for (int c = 0; c < 4; ++c) out[(size_t(y) * w + size_t(x)) * 4 + c] = round_byte(sum[c]);
    }
  }
  return out;
}

// The horizontal result is rounded to bytes before the vertical pass reads it, so swapping the
// passes or keeping floats in between could change the output.
inline Bytes gaussian_blur(float radius, const Bytes& px, uint32_t w, uint32_t h) {
  const GaussianKernel kernel = gaussian_kernel(radius);
  const Bytes tmp = convolve_pass(kernel.weights, kernel.k, w, h, px, true);
  return convolve_pass(kernel.weights, kernel.k, w, h, tmp, false);
}

inline Bytes motion_blur(float angle, float distance, const Bytes& px, uint32_t w, uint32_t h) {
  const int32_t n =
      std::max(round_to<int32_t>(std::min(distance, kMaxMotionBlurDistance)), int32_t{1});
  const float theta = angle * kPiF / 180.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  Bytes out(px.size(), 0);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      float sum[4] = {0, 0, 0, 0};
      int count = 0;
      // Steps are half a pixel: n = 4 takes nine samples from -2 to +2 px along the line. Several
      // may round to the same pixel, and each one still counts in the mean.
      for (int32_t t = -n; t <= n; ++t) {
        const int32_t sx = round_to<int32_t>(float(x) + c * float(t) * 0.5f);
        const int32_t sy = round_to<int32_t>(float(y) + s * float(t) * 0.5f);
        // Samples outside are dropped, not clamped. The one at t = 0 is the pixel itself, so count
        // does not reach zero.
        if (sx < 0 || sy < 0 || sx >= int64_t(w) || sy >= int64_t(h)) continue;
        for (int ch = 0; ch < 4; ++ch) sum[ch] += float(at(px, w, sx, sy)[ch]);
        ++count;
      }
      for (int ch = 0; ch < 4; ++ch) {
        out[(size_t(y) * w + size_t(x)) * 4 + ch] = round_byte(sum[ch] / float(count));
      }
    }
  }
  return out;
}

inline Bytes bokeh(float radius, float boost, const Bytes& px, uint32_t w, uint32_t h) {
  const float r = std::min(radius, kMaxBokehRadius);
  const int32_t big_r = round_to<int32_t>(r);
  const float b = std::clamp(boost, 0.0f, 1.0f);
  Bytes out(px.size(), 0);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0}, weights = 0;
      for (int64_t dy = -big_r; dy <= big_r; ++dy) {
        for (int64_t dx = -big_r; dx <= big_r; ++dx) {
          // The disc test uses the unrounded radius, while big_r only bounds the loops. With r =
          // 2.6 the loops run to 3, but (3, 0) is left out, since 9 > 6.76.
          if (float(dx * dx + dy * dy) > r * r) continue;
          const int64_t sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= int64_t(w) || sy >= int64_t(h)) continue;
          const uint8_t* p = at(px, w, sx, sy);
          const float l = luma(p[0], p[1], p[2]);
          // Bright samples weigh more: at full boost white counts 1 + 3 = 4 against 1 for black,
          // which makes highlights spread. Weights start at 1, so the sum is not zero once a
          // sample is taken.
          const float wt = 1.0f + (l / 255.0f) * (l / 255.0f) * 3.0f * b;
          for (int c = 0; c < 4; ++c) sum[c] += double(wt * float(p[c]));
          weights += double(wt);
        }
      }
      for (int c = 0; c < 4; ++c) {
        out[(size_t(y) * w + size_t(x)) * 4 + c] = round_byte(sum[c] / weights);
      }
    }
  }
  return out;
}

// n must not be zero, or the block loops would not advance. The 64-bit counters keep bx + n from
// wrapping when n is near the 32-bit limit.
inline Bytes pixelate(uint32_t n, Bytes px, uint32_t w, uint32_t h) {
  for (uint64_t by = 0; by < h; by += n) {
    for (uint64_t bx = 0; bx < w; bx += n) {
      const uint64_t x1 = std::min<uint64_t>(bx + n, w), y1 = std::min<uint64_t>(by + n, h);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint64_t y = by; y < y1; ++y)
        for (uint64_t x = bx; x < x1; ++x)
          for (int c = 0; c < 4; ++c) sum[c] += px[(y * w + x) * 4 + c];
      // Blocks at the right and bottom may be cut short: width 10 with n = 4 ends in a block 2
      // wide. The mean divides by the real pixel count and truncates.
      const uint64_t count = (x1 - bx) * (y1 - by);
      for (uint64_t y = by; y < y1; ++y)
        for (uint64_t x = bx; x < x1; ++x)
          for (int c = 0; c < 4; ++c) px[(y * w + x) * 4 + c] = uint8_t(sum[c] / count);
    }
  }
  return px;
}

inline Bytes smooth(Bytes px, uint32_t w, uint32_t h, const Bytes& mask, float strength) {
  const float s = std::clamp(strength, 0.0f, 1.0f);
  // All reads come from this copy, so pixels already smoothed do not influence later ones.
  const Bytes src = px;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      if (mask[size_t(y) * w + size_t(x)] != 1) continue;
      const uint8_t* c = at(src, w, x, y);
      const float lc = luma(c[0], c[1], c[2]);
      float sum[3] = {0, 0, 0}, count = 0;
      for (int64_t dy = -3; dy <= 3; ++dy) {
        for (int64_t dx = -3; dx <= 3; ++dx) {
          // Clamping repeats border pixels, and each repeat counts: for the corner (0, 0), 16 of
          // the 49 samples are the corner itself.
          const uint8_t* p = at(src, w, std::clamp<int64_t>(x + dx, 0, w - 1),
                                std::clamp<int64_t>(y + dy, 0, h - 1));
          // Leaves out samples across a strong edge. The centre differs from itself by 0, so count
          // is at least 1.
          if (std::fabs(luma(p[0], p[1], p[2]) - lc) > 30.0f) continue;
          for (int k = 0; k < 3; ++k) sum[k] += float(p[k]);
          count += 1.0f;
        }
      }
      for (int k = 0; k < 3; ++k) {
        px[(size_t(y) * w + size_t(x)) * 4 + k] =
            round_byte(sum[k] / count * s + float(c[k]) * (1.0f - s));
      }
    }
  }
  return px;
}

inline Bytes inpaint(Bytes px, uint32_t w, uint32_t h, const Bytes& mask) {
  // Only a 1 triggers the work, but once one is present every nonzero pixel, 2s included, is
  // filled and diffused.
  if (std::find(mask.begin(), mask.end(), uint8_t{1}) == mask.end()) return px;
  const size_t n = size_t{w} * h;
  std::vector<bool> known(n, false);
  std::deque<size_t> queue;
  for (size_t i = 0; i < n; ++i) {
    if (mask[i] == 0) {
      known[i] = true;
      queue.push_back(i);
    }
  }
  // Breadth-first fill from the unmasked pixels. The row-by-row seeding and the left, right, up,
  // down order decide which colour wins when two sources are equally near, so both affect the
  // bytes. With no unmasked pixel the queue starts empty and the picture keeps its own colours.
  while (!queue.empty()) {
    const size_t b = queue.front();
    queue.pop_front();
    const size_t x = b % w, y = b / w;
    std::vector<size_t> next;
    if (x > 0) next.push_back(b - 1);
    if (x + 1 < w) next.push_back(b + 1);
    if (y > 0) next.push_back(b - w);
    if (y + 1 < h) next.push_back(b + w);
    for (size_t j : next) {
      if (known[j]) continue;
      known[j] = true;
      for (int c = 0; c < 4; ++c) px[j * 4 + c] = px[b * 4 + c];
      queue.push_back(j);
    }
  }
  // Both buffers start equal because unmasked pixels are not written in the rounds: they must hold
  // the same values after every swap.
  std::vector<float> a(px.begin(), px.end()), bb = a;
  const uint32_t rounds = std::clamp<uint32_t>(std::max(w, h) / 2, 20, 200);
  for (uint32_t r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < n; ++i) {
      if (mask[i] == 0) continue;
      const size_t x = i % w, y = i / w;
      float sum[4] = {0, 0, 0, 0};
      int count = 0;
      // n stands for a missing neighbour, as real indices are below it.
      for (size_t j : {x > 0 ? i - 1 : n, x + 1 < w ? i + 1 : n, y > 0 ? i - w : n,
                       y + 1 < h ? i + w : n}) {
        if (j == n) continue;
        for (int c = 0; c < 4; ++c) sum[c] += a[j * 4 + c];
        ++count;
      }
      // Happens only in a 1 × 1 picture, where the pixel keeps its value.
      if (count == 0) continue;
      for (int c = 0; c < 4; ++c) bb[i * 4 + c] = sum[c] / float(count);
    }
    // Each round reads only the previous round's values, and the swap leaves the newest in a,
    // which is what gets rounded at the end.
    std::swap(a, bb);
  }
  for (size_t i = 0; i < a.size(); ++i) px[i] = round_byte(a[i]);
  return px;
}

inline Bytes sharpen(const Bytes& px, uint32_t w, uint32_t h) {
  Bytes out = px;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const auto c = [&](int64_t dx, int64_t dy, int ch) {
        return float(at(px, w, std::clamp<int64_t>(x + dx, 0, w - 1),
                        std::clamp<int64_t>(y + dy, 0, h - 1))[ch]);
      };
      for (int ch = 0; ch < 3; ++ch) {
        // The weights 5 and four times -1 add up to 1, so flat areas keep their value. Alpha stays
        // as copied from the input.
        out[(size_t(y) * w + size_t(x)) * 4 + ch] = trunc_byte(
            5 * c(0, 0, ch) - c(-1, 0, ch) - c(1, 0, ch) - c(0, -1, ch) - c(0, 1, ch));
      }
    }
  }
  return out;
}

// The sample nearest to (sx, sy), or transparent black outside the picture.
inline void nearest_sample(const Bytes& px, uint32_t w, uint32_t h, float sx, float sy,
                           uint8_t* out) {
  // The negated test also rejects NaN, and it must precede the casts, since -0.5 would truncate to
  // column 0. Returning leaves out untouched, so the caller has to zero it beforehand.
  if (!(sx >= 0 && sy >= 0) || int64_t(sx) >= int64_t(w) || int64_t(sy) >= int64_t(h)) return;
  std::copy_n(at(px, w, int64_t(sx), int64_t(sy)), 4, out);
}

inline Bytes sphere(float amount, const Bytes& px, uint32_t w, uint32_t h) {
  Bytes out(px.size(), 0);
  const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
  const float reach = std::max(std::sqrt(cx * cx + cy * cy), 1.0f);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const float nx = (float(x) + 0.5f - cx) / reach, ny = (float(y) + 0.5f - cy) / reach;
      const float q = std::min(nx * nx + ny * ny, 1.0f);
      // At the corners q is about 1 and k about 1, so they stay put. The centre gets k = 1 -
      // amount: with 0.5, pixels near it read from about twice their distance.
      const float k = 1 - (1 - q) * amount;
      // Avoids dividing by almost zero; the pixel stays transparent.
      if (std::fabs(k) < 1e-6f) continue;
      nearest_sample(px, w, h, cx + nx / k * reach, cy + ny / k * reach,
                     &out[(size_t(y) * w + size_t(x)) * 4]);
    }
  }
  return out;
}

inline Bytes halftone(float cell, float angle, const Bytes& px, uint32_t w, uint32_t h) {
  Bytes out(px.size(), 255);
  const float theta = angle * 3.14159265f / 180;
  const float cs = std::cos(theta), sn = std::sin(theta);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const float pxc = float(x) + 0.5f, pyc = float(y) + 0.5f;
      const float u = cs * pxc + sn * pyc, v = -sn * pxc + cs * pyc;
      // Snaps to the cell's centre on the rotated grid: with cell = 8, u = 13 gives (1 + 0.5) · 8
      // = 12.
      const float cu = (std::floor(u / cell) + 0.5f) * cell,
                  cv = (std::floor(v / cell) + 0.5f) * cell;
      // Turns the cell centre back into picture coordinates. It can fall outside the picture,
      // hence the clamps below.
      const float sx = cs * cu - sn * cv, sy = sn * cu + cs * cv;
      const int64_t ix = std::min<int64_t>(std::max<int64_t>(int64_t(sx), 0), w - 1);
      const int64_t iy = std::min<int64_t>(std::max<int64_t>(int64_t(sy), 0), h - 1);
      const uint8_t* s = at(px, w, ix, iy);
      const float l = (0.299f * s[0] + 0.587f * s[1]) + 0.114f * s[2];
      // Darker cells get larger dots. For black the radius is half the cell's diagonal, enough to
      // cover its corners.
      const float radius = (1 - l / 255) * cell * (std::sqrt(2.0f) / 2);
      const float d = std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv));
      uint8_t* o = &out[(size_t(y) * w + size_t(x)) * 4];
      o[0] = o[1] = o[2] = d <= radius ? 0 : 255;
      // Alpha comes from the pixel itself, not from the cell's centre.
      o[3] = at(px, w, x, y)[3];
    }
  }
  return out;
}

}  // namespace morv::reference
