// Index: point filters · sharpen · blur · film grain · vintage · automatic
// levels · dispatch.
#include "editing/filters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <mutex>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/filters_internal.hpp"
#include "editing/pixel_buffer.hpp"
#include "editing/pixel_rows.hpp"
#include "editing/row_bands.hpp"

namespace morv {
namespace {

// --- Point filters ---

// In bands of pixels on all cores, each band small enough for a cancel to be
// seen within a few milliseconds.
template <class Fn>
void for_each_pixel(std::vector<uint8_t>& px, Fn fn, ProgressSpan progress = {}) {
  constexpr size_t kBlock = size_t{1} << 16;
  uint8_t* const data = px.data();
  RowBands(px.size() / 4, kBlock).run(progress, [&](size_t first, size_t end) {
    uint8_t* p = data + first * 4;
    for (size_t i = first; i < end; ++i, p += 4) fn(p, i);
  });
}

// Filters where a channel's new value depends on that channel alone.
template <class Fn>
void per_channel(std::vector<uint8_t>& px, Fn fn, ProgressSpan progress) {
  std::array<uint8_t, 256> lut;
  for (int c = 0; c < 256; ++c) lut[c] = fn(static_cast<float>(c));
  for_each_pixel(
      px, [&](uint8_t* p, size_t) {
        for (int c = 0; c < 3; ++c) p[c] = lut[p[c]];
      },
      progress);
}

// (c − L) × k + L for each channel: saturation up or down.
void saturation(std::vector<uint8_t>& px, float k, ProgressSpan progress) {
  for_each_pixel(
      px, [&](uint8_t* p, size_t) {
        const float l = luma(p[0], p[1], p[2]);
        for (int c = 0; c < 3; ++c) p[c] = trunc_byte((static_cast<float>(p[c]) - l) * k + l);
      },
      progress);
}

// --- Sharpen ---

// Written over the buffer row by row, in bands: within a band the rows above
// and at the current one are kept as they were in two row copies, the row
// below is not yet written; the rows a band reads from its neighbours are
// copied before any band starts.
void sharpen(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const size_t line = size_t{w} * 4;
  const RowBands bands(h);
  // For each cut at row c: rows c − 1 and c as they were.
  std::vector<uint8_t> cuts(bands.bands() * 2 * line);
  for (size_t b = 1; b < bands.bands(); ++b) {
    const uint8_t* at = px.data() + (bands.first(b) - 1) * line;
    std::copy_n(at, 2 * line, cuts.data() + b * 2 * line);
  }
  bands.run(progress, [&](size_t y0, size_t y1) {
    const size_t b = y0 / bands.size();
    const uint8_t* before = cuts.data() + b * 2 * line;  // row y0 − 1
    const uint8_t* after = y1 < h ? cuts.data() + (b + 1) * 2 * line + line : nullptr;  // row y1
    std::vector<uint8_t> above(line),
        here(px.begin() + std::ptrdiff_t(y0 * line), px.begin() + std::ptrdiff_t(y0 * line + line));
    for (size_t y = y0; y < y1; ++y) {
      uint8_t* row = px.data() + y * line;
      const uint8_t* up = y == 0 ? here.data() : y == y0 ? before : above.data();
      const uint8_t* dn = y + 1 == h ? here.data() : y + 1 == y1 ? after : row + line;
      sharpen_row(up, here.data(), dn, row, w);
      above.swap(here);
      if (y + 1 < y1) std::copy_n(row + line, line, here.data());
    }
  });
}

// --- Film grain ---

void film_grain(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  if (w == 0 || h == 0) return;
  for_each_pixel(px, [](uint8_t* p, size_t i) {
    uint64_t z = uint64_t{i} ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Nearest float first, then the exact scaling by 2^-64.
    const float u = static_cast<float>(z) * 0x1p-64f;
    const float l = luma(p[0], p[1], p[2]);
    const float weight = 1.0f - 2.0f * std::fabs(l / 255.0f - 0.5f);
    const float n = (u * 2.0f - 1.0f) * 18.0f * weight;
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) + n);
  }, progress);
}

// --- Vintage ---

void vintage(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  if (w == 0 || h == 0) return;
  saturation(px, 0.85f, progress.part(0.0, 0.3));
  for_each_pixel(px, [](uint8_t* p, size_t) {
    p[0] = trunc_byte(static_cast<float>(p[0]) * 1.08f);
    p[2] = trunc_byte(static_cast<float>(p[2]) * 0.9f);
  }, progress.part(0.3, 0.5));
  const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
  const float reach = std::max(std::sqrt(cx * cx + cy * cy), 1.0f);
  for_each_pixel(px, [&](uint8_t* p, size_t i) {
    const float dx = static_cast<float>(i % w) + 0.5f - cx;
    const float dy = static_cast<float>(i / w) + 0.5f - cy;
    const float d = std::sqrt(dx * dx + dy * dy) / reach;
    const float f = 1.0f - std::min(d * d * 0.5f, 0.5f);
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) * f);
  }, progress.part(0.5, 1.0));
}

// --- Automatic levels ---

// The first bin at which the running count reaches the target; 255 if none.
int bin_reaching(const std::array<uint32_t, 256>& histogram, uint32_t target) {
  uint64_t sum = 0;
  for (int b = 0; b < 256; ++b) {
    sum += histogram[b];
    if (sum >= target) return b;
  }
  return 255;
}

void auto_levels(std::vector<uint8_t>& px, ProgressSpan progress) {
  // Counted per band and added up: whole numbers, the same in any order.
  std::array<std::array<uint32_t, 256>, 3> histograms{};
  std::mutex adding;
  const size_t n = px.size() / 4;
  RowBands(n, size_t{1} << 16).run(progress.part(0.0, 0.5), [&](size_t first, size_t end) {
    std::array<std::array<uint32_t, 256>, 3> counts{};
    for (const uint8_t* p = px.data() + first * 4; p != px.data() + end * 4; p += 4) {
      for (int c = 0; c < 3; ++c) ++counts[c][p[c]];
    }
    std::lock_guard lock(adding);
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) histograms[c][v] += counts[c][v];
    }
  });
  if (progress.stopped()) return;
  if (n == 0) return;
  const float count = static_cast<float>(n);
  const uint32_t low = std::max(1u, round_to<uint32_t>(0.01f * count));
  const uint32_t high = std::max(1u, round_to<uint32_t>(0.99f * count));
  std::array<std::array<uint8_t, 256>, 3> luts;
  for (int c = 0; c < 3; ++c) {
    int lo = bin_reaching(histograms[c], low), hi = bin_reaching(histograms[c], high);
    if (lo >= hi) lo = 0, hi = 255;
    const float span = static_cast<float>(hi - lo);
    for (int v = 0; v < 256; ++v) {
      luts[c][v] = trunc_byte(static_cast<float>(v - lo) * 255.0f / span);
    }
  }
  for_each_pixel(px, [&](uint8_t* p, size_t) {
    for (int c = 0; c < 3; ++c) p[c] = luts[c][p[c]];
  }, progress.part(0.5, 1.0));
}

}  // namespace

// --- Blur ---

std::vector<uint8_t> box_blur_pass_rgba(const std::vector<uint8_t>& pixels, uint32_t width,
                                        uint32_t height, bool horizontal, ProgressSpan progress) {
  std::vector<uint8_t> out(size_t{width} * height * 4, 0);
  if (!holds_picture(pixels, width, height)) return out;
  // Across: each row on its own. Down: each output row from the up to five
  // rows around it, all columns at once.
  const size_t w = width, h = height, line = w * 4;
  const uint8_t* const src = pixels.data();
  RowBands(h).run(progress, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      uint8_t* o = out.data() + y * line;
      if (horizontal) {
        const uint8_t* row = src + y * line;
        for (size_t x = 0; x < w; ++x) {
          const size_t lo = x >= 2 ? x - 2 : 0, hi = std::min(x + 2, w - 1);
          const uint32_t n = static_cast<uint32_t>(hi - lo + 1);
          for (size_t c = 0; c < 4; ++c) {
            uint32_t sum = 0;
            for (size_t j = lo; j <= hi; ++j) sum += row[j * 4 + c];
            o[x * 4 + c] = static_cast<uint8_t>(sum / n);
          }
        }
      } else {
        const size_t lo = y >= 2 ? y - 2 : 0, hi = std::min(y + 2, h - 1);
        const uint32_t n = static_cast<uint32_t>(hi - lo + 1);
        for (size_t i = 0; i < line; ++i) {
          uint32_t sum = 0;
          for (size_t j = lo; j <= hi; ++j) sum += src[j * line + i];
          o[i] = static_cast<uint8_t>(sum / n);
        }
      }
    }
  });
  return out;
}

// --- Dispatch ---

namespace {

void run_preset(AdjustmentPreset preset, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                ProgressSpan progress) {
  using P = AdjustmentPreset;
  switch (preset) {
    case P::Brighter: return per_channel(px, [](float c) { return trunc_byte(c * 1.2f); }, progress);
    case P::Darker: return per_channel(px, [](float c) { return trunc_byte(c * 0.83f); }, progress);
    case P::Contrast:
      return per_channel(
          px, [](float c) { return trunc_byte((c - 128.0f) * 1.25f + 128.0f); }, progress);
    case P::Saturate: return saturation(px, 1.4f, progress);
    case P::Desaturate: return saturation(px, 0.6f, progress);
    case P::Grayscale:
      return for_each_pixel(
          px, [](uint8_t* p, size_t) { p[0] = p[1] = p[2] = trunc_byte(luma(p[0], p[1], p[2])); },
          progress);
    case P::Invert:
      return per_channel(px, [](float c) { return static_cast<uint8_t>(255.0f - c); }, progress);
    case P::FilmGrain: return film_grain(px, w, h, progress);
    case P::Vintage: return vintage(px, w, h, progress);
    case P::AutoLevels: return auto_levels(px, progress);
    default: break;
  }
  if (!holds_picture(px, w, h)) return;
  switch (preset) {
    case P::Sharpen: return sharpen(px, w, h, progress);
    case P::Blur: {
      const std::vector<uint8_t> across = box_blur_pass_rgba(px, w, h, true, progress.part(0, 0.5));
      if (progress.stopped()) return;
      std::vector<uint8_t> out = box_blur_pass_rgba(across, w, h, false, progress.part(0.5, 1));
      if (progress.stopped()) return;
      return replace_picture(px, out);
    }
    case P::Sketch: return filters_detail::sketch(px, w, h, progress);
    case P::Comic: return filters_detail::comic(px, w, h, progress);
    case P::OilPainting: return filters_detail::oil_painting(px, w, h, progress);
    case P::Watercolor: return filters_detail::watercolor(px, w, h, progress);
    case P::Canny: return filters_detail::canny(px, w, h, progress);
    default: return;
  }
}

}  // namespace

void apply_adjustment_preset(AdjustmentPreset preset, std::vector<uint8_t>& px, uint32_t w,
                             uint32_t h, ProgressSpan progress) {
  run_preset(preset, px, w, h, progress);
  if (!progress.stopped()) progress.report(1, 1);
}

}  // namespace morv
