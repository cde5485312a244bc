#include "editing/inpaint.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <memory>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/row_bands.hpp"

namespace morv {
namespace {

bool fits(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
          const std::vector<uint8_t>& mask) {
  const uint64_t count = uint64_t{width} * height;
  return width != 0 && height != 0 && mask.size() == count && pixels.size() / 4 >= count;
}

// The marked pixels' bounding box grown by one pixel, clipped to the image:
// every marked pixel and all its neighbours lie inside.
struct Box {
  size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  size_t width() const { return x1 - x0; }
  size_t height() const { return y1 - y0; }
};

// The grown box of the marked pixels, and whether any mask byte is 1.
bool marked_box(const std::vector<uint8_t>& mask, size_t w, size_t h, Box& box) {
  bool any_one = false, any = false;
  size_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = mask.data() + y * w;
    // Most rows of a big picture are unmarked: a plain OR over the row (which
    // vectorises) skips them at memory speed.
    uint8_t any_byte = 0;
    for (size_t x = 0; x < w; ++x) any_byte |= row[x];
    if (any_byte == 0) continue;
    const uint8_t* first = std::find_if(row, row + w, [](uint8_t m) { return m != 0; });
    if (first == row + w) continue;
    const uint8_t* last = row + w;
    while (last[-1] == 0) --last;
    any = true;
    x0 = std::min(x0, size_t(first - row));
    x1 = std::max(x1, size_t(last - row));
    y0 = std::min(y0, y);
    y1 = y + 1;
    any_one = any_one || std::find(first, last, uint8_t{1}) != last;
  }
  if (!any) return false;
  box = {x0 == 0 ? 0 : x0 - 1, y0 == 0 ? 0 : y0 - 1, std::min(w, x1 + 1), std::min(h, y1 + 1)};
  return any_one;
}

// Marked pixels take, breadth first, the four bytes of the nearest unmarked
// pixel. Only unmarked pixels beside a marked one can reach anything, so they
// alone seed the queue, in increasing index order as the whole scan would.
void propagate(std::vector<uint8_t>& pixels, size_t w, const std::vector<uint8_t>& mask,
               const Box& box) {
  const size_t bw = box.width(), bh = box.height();
  std::vector<uint8_t> known(bw * bh);
  std::deque<size_t> queue;  // indices into the box
  for (size_t y = 0; y < bh; ++y) {
    for (size_t x = 0; x < bw; ++x) {
      known[y * bw + x] = mask[(box.y0 + y) * w + box.x0 + x] == 0;
    }
  }
  for (size_t y = 0; y < bh; ++y) {
    for (size_t x = 0; x < bw; ++x) {
      const size_t i = y * bw + x;
      if (!known[i]) continue;
      const bool beside = (x > 0 && !known[i - 1]) || (x + 1 < bw && !known[i + 1]) ||
                          (y > 0 && !known[i - bw]) || (y + 1 < bh && !known[i + bw]);
      if (beside) queue.push_back(i);
    }
  }
  // Outside the box every pixel is unmarked, so the box edges bound the walk
  // exactly as the image edges do.
  const auto at = [&](size_t i) {
    return pixels.data() + ((box.y0 + i / bw) * w + box.x0 + i % bw) * 4;
  };
  while (!queue.empty()) {
    const size_t b = queue.front();
    queue.pop_front();
    const size_t x = b % bw, y = b / bw;
    const uint8_t* from = at(b);
    const auto reach = [&](size_t n) {
      if (known[n]) return;
      known[n] = 1;
      std::copy(from, from + 4, at(n));
      queue.push_back(n);
    };
    if (x > 0) reach(b - 1);
    if (x + 1 < bw) reach(b + 1);
    if (y > 0) reach(b - bw);
    if (y + 1 < bh) reach(b + bw);
  }
}

// Rounds of neighbour means over the marked pixels, each round reading only
// the round before; the result is written back rounded.
void diffuse(std::vector<uint8_t>& pixels, size_t w, size_t h, const std::vector<uint8_t>& mask,
             const Box& box, uint32_t rounds, ProgressSpan progress) {
  const size_t bw = box.width(), bh = box.height();
  std::vector<float> a(bw * bh * 4);
  for (size_t y = 0; y < bh; ++y) {
    const uint8_t* src = pixels.data() + ((box.y0 + y) * w + box.x0) * 4;
    std::copy(src, src + bw * 4, a.begin() + static_cast<std::ptrdiff_t>(y * bw * 4));
  }
  std::vector<float> b = a;
  // Neighbour tests use the image's edges, which the box may not reach.
  for (uint32_t round = 0; round < rounds; ++round) {
    if (!progress.report(round, rounds)) return;
    for (size_t y = 0; y < bh; ++y) {
      const size_t gy = box.y0 + y;
      for (size_t x = 0; x < bw; ++x) {
        const size_t gx = box.x0 + x;
        if (mask[gy * w + gx] == 0) continue;
        const size_t i = (y * bw + x) * 4;
        float sum[4] = {0, 0, 0, 0};
        int count = 0;
        const auto add = [&](size_t j) {
          for (int c = 0; c < 4; ++c) sum[c] += a[j + c];
          ++count;
        };
        if (gx > 0) add(i - 4);
        if (gx + 1 < w) add(i + 4);
        if (gy > 0) add(i - bw * 4);
        if (gy + 1 < h) add(i + bw * 4);
        if (count == 0) continue;
        for (int c = 0; c < 4; ++c) b[i + c] = sum[c] / static_cast<float>(count);
      }
    }
    std::swap(a, b);
  }
  for (size_t y = 0; y < bh; ++y) {
    for (size_t x = 0; x < bw; ++x) {
      const size_t g = (box.y0 + y) * w + box.x0 + x;
      if (mask[g] == 0) continue;
      for (int c = 0; c < 4; ++c) pixels[g * 4 + c] = round_byte(a[(y * bw + x) * 4 + c]);
    }
  }
}

// The smoothing of every pixel for which marked(i) holds.
template <class Marked>
void smooth(std::vector<uint8_t>& pixels, size_t w, size_t h, float strength, Marked marked,
            ProgressSpan progress = {}) {
  const float s = std::clamp(nan_max(strength, 0.0f), 0.0f, 1.0f);
  const std::unique_ptr<uint8_t[]> copy = copy_rows(pixels.data(), h, w * 4);
  const uint8_t* const src = copy.get();
  const std::unique_ptr<float[]> lumas = luma_values(src, w, h);
  // Clamped positions of offsets −3..3 around every column and row.
  std::vector<size_t> cols(w + 6), rows(h + 6);
  for (size_t i = 0; i < w + 6; ++i) cols[i] = std::min(i < 3 ? 0 : i - 3, w - 1);
  for (size_t i = 0; i < h + 6; ++i) rows[i] = std::min(i < 3 ? 0 : i - 3, h - 1);
  RowBands(h).run(progress, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      for (size_t x = 0; x < w; ++x) {
        const size_t i = y * w + x;
        if (!marked(i)) continue;
        const float lc = lumas[i];
        uint32_t sr = 0, sg = 0, sb = 0, n = 0;
        for (size_t dy = 0; dy < 7; ++dy) {
          const size_t row = rows[y + dy] * w;
          for (size_t dx = 0; dx < 7; ++dx) {
            const size_t j = row + cols[x + dx];
            if (!(std::fabs(lumas[j] - lc) <= 30.0f)) continue;
            const uint8_t* p = src + j * 4;
            sr += p[0];
            sg += p[1];
            sb += p[2];
            ++n;
          }
        }
        // The sums are whole numbers below 2^24: exact as floats.
        const float count = static_cast<float>(n);
        const uint32_t sums[3] = {sr, sg, sb};
        uint8_t* p = pixels.data() + i * 4;
        for (int c = 0; c < 3; ++c) {
          const float mean = static_cast<float>(sums[c]) / count;
          p[c] = round_byte(mean * s + static_cast<float>(src[i * 4 + c]) * (1.0f - s));
        }
      }
    }
  });
}

}  // namespace

uint32_t inpaint_rounds(uint32_t width, uint32_t height) {
  return std::clamp<uint32_t>(std::max(width, height) / 2, 20, 200);
}

void inpaint_region(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                    const std::vector<uint8_t>& mask, ProgressSpan progress) {
  if (!fits(pixels, width, height, mask)) return;
  Box box;
  if (!marked_box(mask, width, height, box)) return;
  propagate(pixels, width, mask, box);
  // The nearest-colour walk is one pass over the box; the rounds are the work.
  if (!progress.report(1, 20)) return;
  diffuse(pixels, width, height, mask, box, inpaint_rounds(width, height), progress.part(0.05, 1.0));
  progress.report(1, 1);
}

void smooth_masked_pixels(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                          const std::vector<uint8_t>& mask, float strength,
                          ProgressSpan progress) {
  if (!fits(pixels, width, height, mask)) return;
  smooth(pixels, width, height, strength, [&](size_t i) { return mask[i] == 1; }, progress);
}

void smooth_all_pixels(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                       float strength, ProgressSpan progress) {
  if (width == 0 || height == 0 || pixels.size() / 4 < uint64_t{width} * height) return;
  smooth(pixels, width, height, strength, [](size_t) { return true; }, progress);
}

void fix_red_eye(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& mask) {
  const uint64_t count = uint64_t{width} * height;
  if (pixels.size() < 4 || pixels.size() / 4 < count || mask.size() != count) return;
  for (size_t i = 0; i < count; ++i) {
    if (mask[i] == 0) continue;
    uint8_t* p = pixels.data() + i * 4;
    const float r = p[0], g = p[1], b = p[2];
    if (r > g * 1.3f && r > 60.0f && r > b * 1.3f) p[0] = round_byte((g + b) * 0.5f);
  }
}

}  // namespace morv
