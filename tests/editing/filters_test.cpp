#include "editing/filters.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "model/types.hpp"
#include "pixel_reference.hpp"

namespace morv {
namespace {

using P = AdjustmentPreset;
using Bytes = std::vector<uint8_t>;

Bytes filtered(P preset, Bytes px, uint32_t w, uint32_t h) {
  apply_adjustment_preset(preset, px, w, h);
  return px;
}

Bytes uniform(uint32_t w, uint32_t h, Rgba c) {
  Bytes px;
  for (size_t i = 0; i < size_t{w} * h; ++i) px.insert(px.end(), c.begin(), c.end());
  return px;
}

Bytes one(P preset, Rgba c) { return filtered(preset, Bytes(c.begin(), c.end()), 1, 1); }

// Literal versions of the filters, one pixel at a time, written from their
// formulas: each constant and branch of the fast code must give these bytes.
namespace literal {

uint8_t byte_of(float v) {
  if (!(v == v)) return 0;
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
float luma_of(const uint8_t* p) { return (0.299f * p[0] + 0.587f * p[1]) + 0.114f * p[2]; }
size_t clamped(int64_t v, uint32_t n) { return size_t(std::clamp<int64_t>(v, 0, int64_t(n) - 1)); }

std::vector<float> luma_plane(const Bytes& px, uint32_t w, uint32_t h) {
  std::vector<float> out(size_t{w} * h);
  for (size_t i = 0; i < out.size(); ++i) out[i] = luma_of(px.data() + i * 4);
  return out;
}

std::vector<float> sobel(const std::vector<float>& p, uint32_t w, uint32_t h) {
  std::vector<float> out(size_t{w} * h);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const auto s = [&](int64_t dx, int64_t dy) {
        return p[clamped(y + dy, h) * w + clamped(x + dx, w)];
      };
      const float gx = (s(1, -1) + 2 * s(1, 0) + s(1, 1)) - (s(-1, -1) + 2 * s(-1, 0) + s(-1, 1));
      const float gy = (s(-1, 1) + 2 * s(0, 1) + s(1, 1)) - (s(-1, -1) + 2 * s(0, -1) + s(1, -1));
      out[size_t(y) * w + size_t(x)] = std::sqrt(gx * gx + gy * gy);
    }
  }
  return out;
}

Bytes saturation(Bytes px, float k) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const float l = luma_of(&px[i]);
    for (int c = 0; c < 3; ++c) px[i + c] = byte_of((float(px[i + c]) - l) * k + l);
  }
  return px;
}

Bytes film_grain(Bytes px) {
  for (size_t i = 0; i < px.size() / 4; ++i) {
    uint64_t z = i ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    const float u = static_cast<float>(z) * std::ldexp(1.0f, -64);
    uint8_t* p = &px[i * 4];
    const float weight = 1 - 2 * std::fabs(luma_of(p) / 255 - 0.5f);
    const float n = ((u * 2) - 1) * 18 * weight;
    for (int c = 0; c < 3; ++c) p[c] = byte_of(float(p[c]) + n);
  }
  return px;
}

Bytes vintage(Bytes px, uint32_t w, uint32_t h) {
  px = saturation(px, 0.85f);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = byte_of(float(px[i]) * 1.08f);
    px[i + 2] = byte_of(float(px[i + 2]) * 0.9f);
  }
  const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
  const float reach = std::max(std::sqrt(cx * cx + cy * cy), 1.0f);
  for (size_t i = 0; i < px.size() / 4; ++i) {
    const float x = float(i % w), y = float(i / w);
    const float d =
        std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy)) / reach;
    const float f = 1 - std::min(d * d * 0.5f, 0.5f);
    for (int c = 0; c < 3; ++c) px[i * 4 + c] = byte_of(float(px[i * 4 + c]) * f);
  }
  return px;
}

Bytes comic(Bytes px, uint32_t w, uint32_t h) {
  const std::vector<float> g = sobel(luma_plane(px, w, h), w, h);
  for (size_t i = 0; i < g.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      uint8_t& v = px[i * 4 + c];
      v = g[i] > 220 ? 0 : byte_of((std::round(float(v) / 255 * 5) / 5) * 255);
    }
  }
  return px;
}

Bytes oil_painting(const Bytes& src, uint32_t w, uint32_t h) {
  Bytes px = src;
  const int64_t corners[4][2] = {{-3, -3}, {0, -3}, {-3, 0}, {0, 0}};
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      float best = 0, best_mean[3] = {};
      for (int q = 0; q < 4; ++q) {
        float sum[3] = {}, squares[3] = {};
        for (int64_t row = y + corners[q][1]; row <= y + corners[q][1] + 3; ++row) {
          for (int64_t col = x + corners[q][0]; col <= x + corners[q][0] + 3; ++col) {
            const uint8_t* p = &src[(clamped(row, h) * w + clamped(col, w)) * 4];
            for (int c = 0; c < 3; ++c)
              sum[c] += float(p[c]), squares[c] += float(p[c]) * float(p[c]);
          }
        }
        float mean[3], var[3];
        for (int c = 0; c < 3; ++c) {
          mean[c] = sum[c] / 16;
          var[c] = std::max(squares[c] / 16 - mean[c] * mean[c], 0.0f);
        }
        const float score = var[2] + (var[0] + var[1]);
        if (q == 0 || score < best) {
          best = score;
          std::copy_n(mean, 3, best_mean);
        }
      }
      for (int c = 0; c < 3; ++c)
        px[(size_t(y) * w + size_t(x)) * 4 + c] = byte_of(std::round(best_mean[c]));
    }
  }
  return px;
}

Bytes watercolor(const Bytes& px, uint32_t w, uint32_t h) {
  Bytes copy = reference::smooth(px, w, h, Bytes(size_t{w} * h, 1), 0.85f);
  copy = saturation(copy, 1.15f);
  const std::vector<float> g = sobel(luma_plane(copy, w, h), w, h);
  for (size_t i = 0; i < g.size(); ++i) {
    if (!(g[i] > 80)) continue;
    const float f = 1 - std::min(g[i] / 1400, 0.35f);
    for (int c = 0; c < 3; ++c) copy[i * 4 + c] = byte_of(float(copy[i * 4 + c]) * f);
  }
  return copy;
}

Bytes canny(Bytes px, uint32_t w, uint32_t h) {
  const std::vector<float> p = luma_plane(px, w, h);
  const auto at = [&](const std::vector<float>& v, int64_t x, int64_t y) {
    return v[clamped(y, h) * w + clamped(x, w)];
  };
  std::vector<float> s(p.size()), m(p.size()), theta(p.size()), n(p.size(), 0.0f);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      float sum = 0;
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) sum += at(p, x + dx, y + dy);
      s[size_t(y) * w + size_t(x)] = sum / 9;
    }
  }
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const float a = at(s, x - 1, y - 1), b = at(s, x, y - 1), c = at(s, x + 1, y - 1);
      const float d = at(s, x - 1, y), f = at(s, x + 1, y);
      const float g = at(s, x - 1, y + 1), hh = at(s, x, y + 1), i = at(s, x + 1, y + 1);
      const float gx = (c + 2 * f + i) - (a + 2 * d + g), gy = (g + 2 * hh + i) - (a + 2 * b + c);
      m[size_t(y) * w + size_t(x)] = std::sqrt(gx * gx + gy * gy);
      theta[size_t(y) * w + size_t(x)] = std::atan2(gy, gx);
    }
  }
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const size_t k = size_t(y) * w + size_t(x);
      if (!(m[k] > 0)) continue;
      float a = std::fmod(theta[k] * 57.29578f, 180.0f);
      if (a < 0) a += 180;
      float n1, n2;
      if (a < 22.5f || a >= 157.5f) {
        n1 = at(m, x + 1, y), n2 = at(m, x - 1, y);
      } else if (a < 67.5f) {
        n1 = at(m, x + 1, y - 1), n2 = at(m, x - 1, y + 1);
      } else if (a < 112.5f) {
        n1 = at(m, x, y + 1), n2 = at(m, x, y - 1);
      } else {
        n1 = at(m, x + 1, y + 1), n2 = at(m, x - 1, y - 1);
      }
      if (m[k] >= n1 && m[k] >= n2) n[k] = m[k];
    }
  }
  std::vector<uint8_t> edge(n.size(), 0);
  std::vector<size_t> stack;
  for (size_t k = 0; k < n.size(); ++k) {
    if (n[k] >= 500) edge[k] = 1, stack.push_back(k);
  }
  while (!stack.empty()) {
    const size_t k = stack.back();
    stack.pop_back();
    const int64_t x = int64_t(k % w), y = int64_t(k / w);
    for (int64_t yy = y - 1; yy <= y + 1; ++yy) {
      for (int64_t xx = x - 1; xx <= x + 1; ++xx) {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const size_t j = size_t(yy) * w + size_t(xx);
        if (edge[j] || !(n[j] >= 200 && n[j] < 500)) continue;
        edge[j] = 1;
        stack.push_back(j);
      }
    }
  }
  for (size_t k = 0; k < edge.size(); ++k)
    for (int c = 0; c < 3; ++c) px[k * 4 + c] = edge[k] ? 0 : 255;
  return px;
}

}  // namespace literal

// Blocks of dark and light colours with a disc over them: hard edges in
// every direction, gradients from faint to far past every threshold.
Bytes edged_picture(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  const uint32_t cols = (w + 4) / 5, rows = (h + 4) / 5;
  std::vector<Rgba> blocks(size_t{cols} * rows);
  for (Rgba& b : blocks) {
    const bool light = rng() % 2;
    for (int c = 0; c < 3; ++c) b[c] = uint8_t(light ? 150 + rng() % 106 : rng() % 90);
    b[3] = uint8_t(rng() % 256);
  }
  Bytes px;
  const float cx = w * 0.45f, cy = h * 0.55f, r = std::min(w, h) * 0.3f;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      Rgba c = blocks[size_t{y / 5} * cols + x / 5];
      if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < r) c = {uint8_t(30 + x % 7), 200, 120, c[3]};
      px.insert(px.end(), c.begin(), c.end());
    }
  }
  return px;
}

// A straight step from dark to light across the direction `degrees` (y
// down): Canny's gradient points that way everywhere along it.
Bytes step_edge(uint32_t w, uint32_t h, float degrees) {
  const float nx = std::cos(degrees * 3.14159265f / 180),
              ny = std::sin(degrees * 3.14159265f / 180);
  Bytes px;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t v = (x - w / 2.0f) * nx + (y - h / 2.0f) * ny > 0 ? 240 : 10;
      px.insert(px.end(), {v, v, v, 255});
    }
  }
  return px;
}

// Rings 7 pixels wide around the middle: edges at every angle, long enough
// to hold each direction over several pixels.
Bytes rings(uint32_t w, uint32_t h) {
  Bytes px;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t v =
          int(std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - h / 2.0f) / 7) % 2 ? 230 : 20;
      px.insert(px.end(), {v, uint8_t(v / 2), uint8_t(255 - v), 255});
    }
  }
  return px;
}

TEST(Filters, PointFilters) {
  const struct Case {
    P preset;
    Rgba in, out;
  } cases[] = {
      {P::Brighter, {213, 100, 0, 9}, {255, 120, 0, 9}},
      {P::Darker, {255, 100, 0, 9}, {211, 83, 0, 9}},
      {P::Contrast, {0, 128, 200, 9}, {0, 128, 218, 9}},
      {P::Grayscale, {255, 0, 0, 9}, {76, 76, 76, 9}},
      // L = 124.2: (c − L) × 1.4 + L and (c − L) × 0.6 + L.
      {P::Saturate, {200, 100, 50, 9}, {230, 90, 20, 9}},
      {P::Desaturate, {200, 100, 50, 9}, {169, 109, 79, 9}},
      {P::Invert, {0, 0, 0, 0}, {255, 255, 255, 0}},
      {P::FilmGrain, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {P::FilmGrain, {255, 255, 255, 3}, {255, 255, 255, 3}},
      // 1 × 1: the vignette does nothing, so desaturation and the warm cast.
      {P::Vintage, {200, 100, 50, 7}, {203, 103, 54, 7}},
      {P::OilPainting, {200, 100, 50, 7}, {200, 100, 50, 7}},
      {P::Blur, {200, 100, 50, 7}, {200, 100, 50, 7}},
      {P::Sharpen, {200, 100, 50, 7}, {200, 100, 50, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.preset));
    EXPECT_EQ(one(c.preset, c.in), Bytes(c.out.begin(), c.out.end()));
  }
  // Film grain depends on the pixel index and luma only: a second run over
  // the same input gives the same output.
  const Bytes px = reference::random_picture(30, 20, 2);
  EXPECT_EQ(filtered(P::FilmGrain, px, 30, 20), filtered(P::FilmGrain, px, 30, 20));
  EXPECT_NE(filtered(P::FilmGrain, px, 30, 20), px);
}

TEST(Filters, EdgeFiltersOnUniformAndEdgedPictures) {
  const struct Case {
    P preset;
    uint8_t in, out;
  } comic[] = {{P::Comic, 128, 153}, {P::Comic, 25, 0}, {P::Comic, 26, 51}, {P::Sketch, 90, 255},
               {P::Canny, 90, 255}};
  for (const Case& c : comic) {
    SCOPED_TRACE(testing::Message() << int(c.preset) << " " << int(c.in));
    EXPECT_EQ(filtered(c.preset, uniform(6, 5, {c.in, c.in, c.in, 77}), 6, 5),
              uniform(6, 5, {c.out, c.out, c.out, 77}));
  }
  // A sharp vertical black / white edge darkens both of its sides.
  Bytes edge;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) edge.insert(edge.end(), {uint8_t(x < 4 ? 0 : 255), 0, 0, 255});
  for (size_t i = 0; i < edge.size(); i += 4) edge[i + 1] = edge[i + 2] = edge[i];
  const Bytes sketch = filtered(P::Sketch, edge, 8, 4);
  EXPECT_LT(sketch[(8 + 3) * 4], 128);
  EXPECT_LT(sketch[(8 + 4) * 4], 128);
  EXPECT_EQ(sketch[(8 + 0) * 4], 255);
  EXPECT_EQ(sketch[(8 + 7) * 4], 255);
}

// Every constant and branch of the kinds with a formula moves bytes of these
// pictures; the literal versions above say which.
TEST(Filters, FormulasMatchTheirLiteralVersions) {
  const struct Picture {
    Bytes px;
    uint32_t w, h;
  } pictures[] = {{reference::random_picture(67, 45, 3), 67, 45},
                  {edged_picture(61, 47, 5), 61, 47},
                  {edged_picture(3, 7, 8), 3, 7},
                  {rings(80, 72), 80, 72}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(testing::Message() << p.w << "x" << p.h);
    EXPECT_EQ(filtered(P::Saturate, p.px, p.w, p.h), literal::saturation(p.px, 1.4f));
    EXPECT_EQ(filtered(P::Desaturate, p.px, p.w, p.h), literal::saturation(p.px, 0.6f));
    EXPECT_EQ(filtered(P::FilmGrain, p.px, p.w, p.h), literal::film_grain(p.px));
    EXPECT_EQ(filtered(P::Vintage, p.px, p.w, p.h), literal::vintage(p.px, p.w, p.h));
    EXPECT_EQ(filtered(P::Comic, p.px, p.w, p.h), literal::comic(p.px, p.w, p.h));
    EXPECT_EQ(filtered(P::OilPainting, p.px, p.w, p.h), literal::oil_painting(p.px, p.w, p.h));
    EXPECT_EQ(filtered(P::Watercolor, p.px, p.w, p.h), literal::watercolor(p.px, p.w, p.h));
    EXPECT_EQ(filtered(P::Canny, p.px, p.w, p.h), literal::canny(p.px, p.w, p.h));
  }
  // Straight edges on both sides of every sector boundary of Canny's
  // suppression.
  for (float degrees : {10.0f, 20.0f, 25.0f, 40.0f, 61.0f, 65.0f, 70.0f, 80.0f, 100.0f, 110.0f,
                        115.0f, 135.0f, 152.0f, 155.0f, 160.0f, 170.0f}) {
    SCOPED_TRACE(degrees);
    const Bytes px = step_edge(31, 29, degrees);
    EXPECT_EQ(filtered(P::Canny, px, 31, 29), literal::canny(px, 31, 29));
  }
}

// Worked by hand, so that the literal versions above cannot share a slip
// with the fast code.
TEST(Filters, HandWorkedNeighbourhoods) {
  // Oil painting on the grey row 8 0 0 0 8 8 8 at its middle pixel: the left
  // windows (mean 2) and the right ones (mean 6) have the same variance 12,
  // and the earlier window wins the tie.
  Bytes row;
  for (uint8_t v : {8, 0, 0, 0, 8, 8, 8}) row.insert(row.end(), {v, v, v, 255});
  EXPECT_EQ(filtered(P::OilPainting, row, 7, 1)[3 * 4], 2);

  // Comic: a vertical step of d grey levels gives a gradient of 4d on both
  // sides of it; 4 × 54 = 216 posterises, 4 × 56 = 224 turns black.
  for (const auto& [step, left, right] : {std::tuple{54, 102, 153}, {56, 0, 0}}) {
    SCOPED_TRACE(step);
    Bytes edge;
    for (int x = 0; x < 6; ++x) {
      const uint8_t v = uint8_t(x < 3 ? 100 : 100 + step);
      edge.insert(edge.end(), {v, v, v, 255});
    }
    const Bytes out = filtered(P::Comic, edge, 6, 1);
    EXPECT_EQ(out[2 * 4], left);
    EXPECT_EQ(out[3 * 4], right);
    EXPECT_EQ(out[0], 102) << "100 / 255 × 5 = 1.96 rounds to level 2";
  }

  // Vintage's vignette on a 2 × 2 picture of grey 100: every pixel centre
  // lies at d = √0.5 / √2 = 0.5 of the reach, f = 1 − 0.125; the warm cast
  // first gives R 108, B 90.
  const Bytes vignetted = filtered(P::Vintage, uniform(2, 2, {100, 100, 100, 5}), 2, 2);
  EXPECT_EQ(vignetted, uniform(2, 2, {94, 87, 78, 5}));

  // Canny on a diagonal step (dark below the line x = y): the gradient
  // points down-left, at 135°, so suppression compares along the other
  // diagonal and keeps a thin edge along the step.
  Bytes diagonal;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const uint8_t v = x >= y ? 255 : 0;
      diagonal.insert(diagonal.end(), {v, v, v, 255});
    }
  const Bytes edges = filtered(P::Canny, diagonal, 12, 12);
  EXPECT_EQ(edges[(6 * 12 + 6) * 4], 0) << "on the step";
  EXPECT_EQ(edges[(6 * 12 + 10) * 4], 255) << "far above it";
  EXPECT_EQ(edges[(10 * 12 + 2) * 4], 255) << "far below it";
  EXPECT_EQ(edges, literal::canny(diagonal, 12, 12));
}

TEST(Filters, AutoLevels) {
  EXPECT_EQ(filtered(P::AutoLevels, uniform(4, 4, {90, 10, 200, 5}), 4, 4),
            uniform(4, 4, {90, 10, 200, 5}));
  Bytes ramp;
  for (int r = 0; r < 100; ++r) ramp.insert(ramp.end(), {uint8_t(r), 50, 50, 255});
  const Bytes out = filtered(P::AutoLevels, ramp, 10, 10);
  EXPECT_EQ(out[98 * 4], 255);
  EXPECT_EQ(out[99 * 4], 255);
  EXPECT_EQ(out[49 * 4], 127) << "49 · 255 / 98 = 127.5, truncated";
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 50) << "a uniform channel is kept";
}

TEST(Filters, CannyThresholds) {
  // One row of suppressed magnitudes: 500 is strong, 200 weak (kept beside
  // a strong one), 199.99 neither; a lone weak pixel is no edge.
  const std::vector<float> n = {500, 200, 0, 0, 300, 0, 0, 500, 199.99f, 0};
  EXPECT_EQ(canny_edges_from_suppressed(n, 10, 1),
            (Bytes{1, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
  // Weak pixels chain through diagonals to a strong one.
  const std::vector<float> chain = {500, 0, 0, 0, 250, 0, 0, 0, 250};
  EXPECT_EQ(canny_edges_from_suppressed(chain, 3, 3), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(Filters, BlurAndSharpenMatchTheirReferences) {
  // Blur: a 2-pixel row becomes the integer mean, alpha included.
  const Bytes pair = {200, 0, 10, 255, 101, 0, 0, 0};
  EXPECT_EQ(filtered(P::Blur, pair, 2, 1), (Bytes{150, 0, 5, 127, 150, 0, 5, 127}));
  EXPECT_EQ(box_blur_pass_rgba(Bytes{0, 0, 0, 0, 255, 255, 255, 255}, 2, 1, true),
            (Bytes{127, 127, 127, 127, 127, 127, 127, 127}));
  for (const auto& [w, h] : {std::pair{1u, 1u}, {3u, 7u}, {67u, 45u}, {300u, 257u}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const Bytes px = reference::random_picture(w, h, w + h);
    EXPECT_EQ(filtered(P::Sharpen, px, w, h), reference::sharpen(px, w, h));
  }
}

// Neighbourhood filters need the whole picture; point filters run over
// every whole pixel whatever the size says.
TEST(Filters, NeighbourhoodFiltersNeedTheWholePicture) {
  const Bytes px = reference::random_picture(5, 4, 1);
  Bytes short_px = px;
  short_px.pop_back();
  for (P p : {P::Sharpen, P::Blur, P::Sketch, P::Comic, P::OilPainting, P::Watercolor, P::Canny}) {
    SCOPED_TRACE(static_cast<int>(p));
    EXPECT_EQ(filtered(p, short_px, 5, 4), short_px);
    EXPECT_EQ(filtered(p, px, 0, 0), px);
    EXPECT_NE(filtered(p, px, 5, 4), px);
    const Bytes out = filtered(p, px, 5, 4);
    if (p == P::Blur) continue;
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(out[i], px[i]) << "alpha kept";
  }
  EXPECT_EQ(filtered(P::FilmGrain, px, 0, 4), px);
  EXPECT_EQ(filtered(P::Vintage, px, 5, 0), px);
  EXPECT_NE(filtered(P::Invert, px, 0, 0), px);
}

// Watching a filter changes none of its bytes and sees it to the end; a
// filter cancelled before it starts leaves the picture as it was.
TEST(Filters, ProgressAndCancel) {
  constexpr uint32_t w = 300, h = 250;  // more pixels than one block of the point filters
  const Bytes px = reference::random_picture(w, h, 9);
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    SCOPED_TRACE(i);
    const P preset = static_cast<P>(i);
    WorkProgress watched;
    Bytes out = px;
    apply_adjustment_preset(preset, out, w, h, ProgressSpan{&watched});
    EXPECT_EQ(out, filtered(preset, px, w, h));
    EXPECT_EQ(watched.permille(), 1000u);

    WorkProgress cancelled;
    cancelled.cancel();
    Bytes stopped = px;
    apply_adjustment_preset(preset, stopped, w, h, ProgressSpan{&cancelled});
    EXPECT_EQ(stopped, px);
  }
}

}  // namespace
}  // namespace morv
