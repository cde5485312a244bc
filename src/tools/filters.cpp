// Index: point filters · sharpen · blur · film grain · vintage · automatic
// levels · dispatch.
#include "tools/filters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "num.hpp"
#include "tools/color_math.hpp"
#include "tools/filters_internal.hpp"
#include "tools/pixel_buffer.hpp"
#include "tools/pixel_rows.hpp"

namespace morv {
namespace {

// --- Point filters ---

// In blocks, so that a cancel is seen within a few milliseconds.
template <class Fn>
void for_each_pixel(std::vector<uint8_t>& px, Fn fn, ProgressSpan progress = {}) {
  // The step is 65536 pixels. When a report returns false, the blocks already done stay changed,
  // as the work is in place. The division by 4 drops a trailing partial pixel.
  constexpr size_t kBlock = size_t{1} << 16;
  uint8_t* p = px.data();
  for (size_t i = 0, n = px.size() / 4; i < n; ) {
    if (!progress.report(i, n)) return;
    for (const size_t end = std::min(n, i + kBlock); i < end; ++i, p += 4) fn(p, i);
  }
  progress.report(1, 1);
}

// Filters where a channel's new value depends on that channel alone.
template <class Fn>
void per_channel(std::vector<uint8_t>& px, Fn fn, ProgressSpan progress) {
  // A byte has only 256 values, so fn runs 256 times whatever the picture size and the pixel loop
  // just looks results up. Alpha is not mapped.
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
        // Taken before the loop, which overwrites the channels it is computed from. With l = 100
        // and k = 1.4, a channel of 150 becomes 50 × 1.4 + 100 = 170.
        const float l = luma(p[0], p[1], p[2]);
        for (int c = 0; c < 3; ++c) p[c] = trunc_byte((static_cast<float>(p[c]) - l) * k + l);
      },
      progress);
}

// --- Sharpen ---

// Written over the buffer row by row: the rows above and at the current one
// are kept as they were in two row copies, the row below is not yet written.
void sharpen(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const size_t line = size_t{w} * 4;
  // Copying the first row needs a buffer of at least one line; run_preset checks holds_picture
  // before it calls this.
  std::vector<uint8_t> above(line), here(px.begin(), px.begin() + std::ptrdiff_t(line));
  for (size_t y = 0; y < h; ++y) {
    if (!progress.report(y, h)) return;
    uint8_t* row = px.data() + y * line;
    // At the top and bottom edge the current row stands in for the missing neighbour.
    const uint8_t* up = y == 0 ? here.data() : above.data();
    const uint8_t* dn = y + 1 == h ? here.data() : row + line;
    sharpen_row(up, here.data(), dn, row, w);
    // After the swap `above` holds row y as it was before sharpening, and `here` is free to take
    // row y + 1 before the next turn overwrites it. The last row has nothing below to copy.
    above.swap(here);
    if (y + 1 < h) std::copy_n(row + line, line, here.data());
  }
}

// --- Film grain ---

void film_grain(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  if (w == 0 || h == 0) return;
  for_each_pixel(px, [](uint8_t* p, size_t i) {
    // The noise is a hash of the pixel index alone, so the same picture gets the same grain on
    // every run.
    uint64_t z = uint64_t{i} ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Nearest float first, then the exact scaling by 2^-64.
    const float u = static_cast<float>(z) * 0x1p-64f;
    const float l = luma(p[0], p[1], p[2]);
    // Grain is strongest at middle grey and fades to none at black and white: luma 127.5 gives
    // weight 1 and a shift of up to ±18, luma 51 gives 0.4 and up to ±7.2. All three channels get
    // the same shift.
    const float weight = 1.0f - 2.0f * std::fabs(l / 255.0f - 0.5f);
    const float n = (u * 2.0f - 1.0f) * 18.0f * weight;
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) + n);
  }, progress);
}

// --- Vintage ---

void vintage(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  // The vignette below divides the pixel index by w, so a zero width must not get that far.
  if (w == 0 || h == 0) return;
  saturation(px, 0.85f, progress.part(0.0, 0.3));
  for_each_pixel(px, [](uint8_t* p, size_t) {
    p[0] = trunc_byte(static_cast<float>(p[0]) * 1.08f);
    p[2] = trunc_byte(static_cast<float>(p[2]) * 0.9f);
  }, progress.part(0.3, 0.5));
  const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
  // Half the diagonal, so d comes close to 1 in the corners, where the factor nears 0.5; at d =
  // 0.5 it is 0.875. The lower bound of 1 matters for a 1 × 1 picture, whose half diagonal is
  // about 0.71.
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

// Two passes: the first only counts, the second maps each channel through its own table, which can
// shift the colour balance.
void auto_levels(std::vector<uint8_t>& px, ProgressSpan progress) {
  std::array<std::array<uint32_t, 256>, 3> histograms{};
  for_each_pixel(px, [&](uint8_t* p, size_t) {
    for (int c = 0; c < 3; ++c) ++histograms[c][p[c]];
  }, progress.part(0.0, 0.5));
  // A cancelled count leaves partial histograms; leaving here keeps the pixels unchanged.
  if (progress.stopped()) return;
  const size_t n = px.size() / 4;
  if (n == 0) return;
  const float count = static_cast<float>(n);
  // For 1000 pixels the targets are 10 and 990, so outliers at either end don't set the range. A
  // target of 0 would be met by bin 0 even when it is empty, hence the minimum of 1.
  const uint32_t low = std::max(1u, round_to<uint32_t>(0.01f * count));
  const uint32_t high = std::max(1u, round_to<uint32_t>(0.99f * count));
  std::array<std::array<uint8_t, 256>, 3> luts;
  for (int c = 0; c < 3; ++c) {
    int lo = bin_reaching(histograms[c], low), hi = bin_reaching(histograms[c], high);
    // A flat channel has both ends in one bin and would divide by zero; the range 0 to 255 maps
    // every value to itself instead.
    if (lo >= hi) lo = 0, hi = 255;
    const float span = static_cast<float>(hi - lo);
    for (int v = 0; v < 256; ++v) {
      // With lo = 50 and hi = 200, the value 125 gives 75 × 255 / 150 = 127.5.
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
  // Results go to a separate buffer because later windows still need the unblurred values. It
  // stays all zero when the picture check fails.
  std::vector<uint8_t> out(size_t{width} * height * 4, 0);
  if (!holds_picture(pixels, width, height)) return out;
  // A line of `length` values `step` bytes apart, starting at `first`.
  const auto blur_line = [&](size_t first, size_t length, size_t step) {
    for (size_t k = 0; k < length; ++k) {
      // The window of five is cut at the ends and the sum divided by the values really in it:
      // three for the first, four for the second. This keeps borders from darkening.
      const size_t lo = k >= 2 ? k - 2 : 0, hi = std::min(k + 2, length - 1);
      uint32_t sum = 0;
      for (size_t j = lo; j <= hi; ++j) sum += pixels[first + j * step];
      out[first + k * step] = static_cast<uint8_t>(sum / static_cast<uint32_t>(hi - lo + 1));
    }
  };
  const size_t w = width, h = height;
  for (size_t c = 0; c < 4; ++c) {
    // Stopping here leaves the remaining channels zero, so a caller must check for a stop before
    // using the result.
    if (!progress.report(c, 4)) break;
    if (horizontal) {
      for (size_t y = 0; y < h; ++y) blur_line(y * w * 4 + c, w, 4);
    } else {
      for (size_t x = 0; x < w; ++x) blur_line(x * 4 + c, h, w * 4);
    }
  }
  return out;
}

// --- Dispatch ---

namespace {

// The first switch holds the presets that run without the picture check. The others fall through
// its default to that check and the second switch.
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
      // c is a whole number from 0 to 255, so the difference is exact and already fits a byte.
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
      // A pass along each axis together makes a 5 × 5 box. px is replaced only after both have
      // finished, so a cancel leaves it as it was.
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
  // Also reached when a preset returned early without work, so progress still ends at full unless
  // it was stopped.
  if (!progress.stopped()) progress.report(1, 1);
}

}  // namespace morv
