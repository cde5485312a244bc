// Two passes per block of output rows: the source rows the block needs are
// filtered horizontally into floats, then each output row sums those rows
// with its vertical weights. Blocks bound the working memory to a few rows,
// whatever the picture size.
#include "editing/resample.hpp"

#include <algorithm>
#include <cmath>

#include "model/image_size.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

float triangle_weight(float d) {
  const float a = std::fabs(d);
  return a < 1.0f ? 1.0f - a : 0.0f;
}

// sinc(d) · sinc(d / 3) in doubles. Whole distances give exact zeros (sin(π)
// would not), so that a scale of 1 or 2 copies source pixels and the tables
// drop those weights.
float lanczos3_weight(float d) {
  const double a = std::fabs(double{d});
  if (a >= 3.0) return 0.0f;
  if (a == std::floor(a)) return a == 0.0 ? 1.0f : 0.0f;
  constexpr double kPi = 3.14159265358979323846;
  const double x = kPi * a;
  return static_cast<float>(3.0 * std::sin(x) * std::sin(x / 3.0) / (x * x));
}

// The source pixels and normalised weights of every output coordinate.
struct Contributions {
  std::vector<uint32_t> first;   // first source index per output index
  std::vector<uint32_t> count;   // number of weights per output index
  std::vector<uint32_t> offset;  // start of its weights in `weights`
  std::vector<float> weights;
};

Contributions contributions(uint32_t src, uint32_t dst, const ResampleKernel& kernel) {
  Contributions c;
  c.first.resize(dst);
  c.count.resize(dst);
  c.offset.resize(dst);
  const double scale = static_cast<double>(dst) / static_cast<double>(src);
  const double widen = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = double{kernel.support} * widen;
  std::vector<float> tmp;
  for (uint32_t i = 0; i < dst; ++i) {
    const double centre = (static_cast<double>(i) + 0.5) / scale - 0.5;
    int64_t lo = static_cast<int64_t>(std::ceil(centre - support));
    int64_t hi = static_cast<int64_t>(std::floor(centre + support));
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, int64_t{src} - 1);
    tmp.clear();
    float sum = 0.0f;
    for (int64_t j = lo; j <= hi; ++j) {
      const float w = kernel.weight(static_cast<float>((double(j) - centre) / widen));
      tmp.push_back(w);
      sum += w;
    }
    // Trim zero weights at both ends so that the loops skip them.
    size_t a = 0, b = tmp.size();
    while (a < b && tmp[a] == 0.0f) ++a;
    while (b > a && tmp[b - 1] == 0.0f) --b;
    if (a == b || !(sum > 0.0f)) {
      // The nearest source pixel alone (a kernel too narrow for this scale).
      const int64_t j =
          std::clamp<int64_t>(static_cast<int64_t>(std::floor(centre + 0.5)), 0, int64_t{src} - 1);
      c.first[i] = static_cast<uint32_t>(j);
      c.count[i] = 1;
      c.offset[i] = static_cast<uint32_t>(c.weights.size());
      c.weights.push_back(1.0f);
      continue;
    }
    c.first[i] = static_cast<uint32_t>(lo + static_cast<int64_t>(a));
    c.count[i] = static_cast<uint32_t>(b - a);
    c.offset[i] = static_cast<uint32_t>(c.weights.size());
    for (size_t k = a; k < b; ++k) c.weights.push_back(tmp[k] / sum);
  }
  return c;
}

// Resamples `channels` floats per pixel. `load` turns one source row into
// floats (width × channels); `store` turns one filtered row into bytes.
template <int kChannels, class Load, class Store>
void resample_passes(uint32_t width, uint32_t height, uint32_t new_width, uint32_t new_height,
                     const ResampleKernel& kernel, ProgressSpan progress, Load&& load,
                     Store&& store) {
  const Contributions cx = contributions(width, new_width, kernel);
  const Contributions cy = contributions(height, new_height, kernel);
  constexpr uint32_t kBlock = 32;
  const uint32_t blocks = (new_height + kBlock - 1) / kBlock;
  for (uint32_t block = 0; block < blocks; ++block) {
    if (!progress.report(block, blocks)) return;
    const uint32_t y0 = block * kBlock;
    const uint32_t y1 = std::min(new_height, y0 + kBlock);
    uint32_t src_lo = UINT32_MAX, src_hi = 0;
    for (uint32_t y = y0; y < y1; ++y) {
      src_lo = std::min(src_lo, cy.first[y]);
      src_hi = std::max(src_hi, cy.first[y] + cy.count[y]);
    }
    const size_t out_stride = size_t{new_width} * kChannels;
    std::vector<float> rows(size_t{src_hi - src_lo} * out_stride);
    std::vector<float> line(size_t{width} * kChannels);
    for (uint32_t sy = src_lo; sy < src_hi; ++sy) {
      load(sy, line.data());
      float* out = rows.data() + size_t{sy - src_lo} * out_stride;
      for (uint32_t x = 0; x < new_width; ++x) {
        const float* w = cx.weights.data() + cx.offset[x];
        const float* in = line.data() + size_t{cx.first[x]} * kChannels;
        float acc[kChannels] = {};
        for (uint32_t k = 0; k < cx.count[x]; ++k) {
          for (int ch = 0; ch < kChannels; ++ch) acc[ch] += w[k] * in[size_t{k} * kChannels + ch];
        }
        for (int ch = 0; ch < kChannels; ++ch) out[size_t{x} * kChannels + ch] = acc[ch];
      }
    }
    std::vector<float> acc(out_stride);
    for (uint32_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0f);
      const float* w = cy.weights.data() + cy.offset[y];
      for (uint32_t k = 0; k < cy.count[y]; ++k) {
        const float* row = rows.data() + size_t{cy.first[y] + k - src_lo} * out_stride;
        const float wk = w[k];
        for (size_t i = 0; i < out_stride; ++i) acc[i] += wk * row[i];
      }
      store(y, acc.data());
    }
  }
  progress.report(blocks, blocks);
}

bool sizes_fit(size_t bytes, uint32_t width, uint32_t height, uint32_t new_width,
               uint32_t new_height, size_t channels) {
  // The weight tables and the output are sized from the new size: a bound
  // here keeps an absurd request from taking all memory.
  return width != 0 && height != 0 && new_width != 0 && new_height != 0 &&
         bytes == size_t{width} * height * channels &&
         check_embedded_pixels_size(new_width, new_height).ok();
}

}  // namespace

ResampleKernel triangle_kernel() { return ResampleKernel{1.0f, &triangle_weight}; }

ResampleKernel lanczos3_kernel() { return ResampleKernel{3.0f, &lanczos3_weight}; }

std::vector<uint8_t> resample_rgba(const std::vector<uint8_t>& rgba, uint32_t width,
                                   uint32_t height, uint32_t new_width, uint32_t new_height,
                                   const ResampleKernel& kernel, ProgressSpan progress) {
  if (!sizes_fit(rgba.size(), width, height, new_width, new_height, 4)) return {};
  std::vector<uint8_t> out(size_t{new_width} * new_height * 4);
  const auto load = [&](uint32_t y, float* line) {
    const uint8_t* p = rgba.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x, p += 4, line += 4) {
      const float a = p[3];
      line[0] = p[0] * a;
      line[1] = p[1] * a;
      line[2] = p[2] * a;
      line[3] = a;
    }
  };
  const auto store = [&](uint32_t y, const float* acc) {
    uint8_t* q = out.data() + size_t{y} * new_width * 4;
    for (uint32_t x = 0; x < new_width; ++x, q += 4, acc += 4) {
      const uint8_t a = round_byte(acc[3]);
      if (a == 0) {
        q[0] = q[1] = q[2] = q[3] = 0;
        continue;
      }
      const float inv = 1.0f / acc[3];
      q[0] = round_byte(acc[0] * inv);
      q[1] = round_byte(acc[1] * inv);
      q[2] = round_byte(acc[2] * inv);
      q[3] = a;
    }
  };
  resample_passes<4>(width, height, new_width, new_height, kernel, progress, load, store);
  return out;
}

std::vector<uint8_t> resample_plane(const std::vector<uint8_t>& plane, uint32_t width,
                                    uint32_t height, uint32_t new_width, uint32_t new_height,
                                    const ResampleKernel& kernel, ProgressSpan progress) {
  if (!sizes_fit(plane.size(), width, height, new_width, new_height, 1)) return {};
  std::vector<uint8_t> out(size_t{new_width} * new_height);
  const auto load = [&](uint32_t y, float* line) {
    const uint8_t* p = plane.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) line[x] = p[x];
  };
  const auto store = [&](uint32_t y, const float* acc) {
    uint8_t* q = out.data() + size_t{y} * new_width;
    for (uint32_t x = 0; x < new_width; ++x) q[x] = round_byte(acc[x]);
  };
  resample_passes<1>(width, height, new_width, new_height, kernel, progress, load, store);
  return out;
}

}  // namespace morv
