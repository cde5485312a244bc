// Sections: exact palettes · the self-organising map · nearest-colour mapping.
#include "io/colour_quantise.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "base/num.hpp"

namespace morv {
namespace {

uint32_t rgb_of(const uint8_t* px) {
  return uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | uint32_t{px[2]};
}

std::array<uint8_t, 3> channels_of(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}

uint32_t hash_rgb(uint32_t rgb) { return (rgb * 2654435761u) >> 8; }

// ---------------------------------------------------------------------------
// Exact palettes: an open-addressing map from colour to palette index that
// gives up as soon as one colour too many appears.

class ColourIndex {
 public:
  // Capacity for `limit` colours at a load of at most a quarter.
  explicit ColourIndex(size_t limit) {
    size_t cap = 16;
    while (cap < limit * 4) cap *= 2;
    keys_.assign(cap, kEmpty);
    values_.assign(cap, 0);
  }

  // The colour's index, adding it when new; none when it would be colour
  // number limit + 1.
  std::optional<uint8_t> index_of(uint32_t rgb, std::vector<uint32_t>& colours, size_t limit) {
    size_t slot = hash_rgb(rgb) & (keys_.size() - 1);
    while (keys_[slot] != kEmpty) {
      if (keys_[slot] == rgb) return values_[slot];
      slot = (slot + 1) & (keys_.size() - 1);
    }
    if (colours.size() == limit) return std::nullopt;
    keys_[slot] = rgb;
    values_[slot] = static_cast<uint8_t>(colours.size());
    colours.push_back(rgb);
    return values_[slot];
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour has it
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> values_;
};

bool transparent(const uint8_t* px, QuantiseAlpha alpha) {
  return alpha == QuantiseAlpha::TransparentIndex && px[3] == 0;
}

// Fills the indices when the opaque colours fit in `limit`; false otherwise.
bool exact_palette(const RgbaView& image, QuantiseAlpha alpha, size_t limit,
                   std::vector<uint32_t>& colours, std::vector<uint8_t>& indices) {
  ColourIndex map(limit);
  const size_t n = size_t{image.width} * image.height;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* px = image.pixels + i * 4;
    if (transparent(px, alpha)) continue;
    const auto index = map.index_of(rgb_of(px), colours, limit);
    if (!index) return false;
    indices[i] = *index;
  }
  return true;
}

// The index of the first smallest of n ≥ 1 keys.
[[gnu::target_clones("avx2", "default")]] int first_minimum(const int32_t* keys, int n) {
  int32_t lowest = keys[0];
  for (int i = 1; i < n; ++i) lowest = std::min(lowest, keys[i]);
  // Eight keys at a time up to the block that holds the minimum, then one by one.
  int first = 0;
  for (; first + 8 <= n; first += 8) {
    bool hit = false;
    for (int k = 0; k < 8; ++k) hit |= keys[first + k] == lowest;
    if (hit) break;
  }
  while (keys[first] != lowest) ++first;
  return first;
}

// ---------------------------------------------------------------------------
// The self-organising map. Neurons start on the grey diagonal and are pulled
// towards the pixels shown to them, together with their neighbours in the
// one-dimensional chain; the learning rate and the neighbourhood radius shrink
// a hundred times over the run. Each neuron carries a frequency and a bias so
// that rarely winning neurons get a chance (the "conscience" of the network),
// which keeps every neuron in use.

class ColourMap {
 public:
  explicit ColourMap(int neurons) : n_(neurons) {
    for (int i = 0; i < n_; ++i) {
      const float v = static_cast<float>(i) * 256.0f / static_cast<float>(n_);
      r_[i] = g_[i] = b_[i] = v;
      freq_[i] = 1.0f / static_cast<float>(n_);
      bias_[i] = 0.0f;
    }
  }

  void learn(const RgbaView& image, QuantiseAlpha alpha) {
    const uint64_t pixels = uint64_t{image.width} * image.height;
    if (pixels == 0) return;
    const uint64_t step = sample_step(pixels);
    const uint64_t per_cycle = std::max<uint64_t>(pixels / kCycles, 1);
    float rate = 1.0f;
    float radius = static_cast<float>(n_) / 8.0f;
    set_radius(radius, rate);
    uint64_t pos = 0;
    for (uint64_t i = 0; i < pixels; ++i) {
      const uint8_t* px = image.pixels + pos * 4;
      if (!transparent(px, alpha)) {
        const float r = px[0], g = px[1], b = px[2];
        const int winner = contest(r, g, b);
        move(winner, rate, r, g, b);
        for (int d = 1; d < radius_; ++d) {
          if (winner - d >= 0) move(winner - d, power_[d], r, g, b);
          if (winner + d < n_) move(winner + d, power_[d], r, g, b);
        }
      }
      pos += step;
      if (pos >= pixels) pos -= pixels;
      if ((i + 1) % per_cycle == 0) {
        rate -= rate / kRateDecay;
        radius -= radius / kRadiusDecay;
        set_radius(radius, rate);
      }
    }
  }

  std::vector<std::array<uint8_t, 3>> palette() const {
    std::vector<std::array<uint8_t, 3>> out(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      out[static_cast<size_t>(i)] = {round_byte(r_[i]), round_byte(g_[i]), round_byte(b_[i])};
    }
    return out;
  }

 private:
  static constexpr uint64_t kCycles = 100;
  static constexpr float kRateDecay = 30.0f;
  static constexpr float kRadiusDecay = 30.0f;
  static constexpr float kBeta = 1.0f / 1024.0f;

  // A prime stride visits every pixel exactly once, in an order that mixes
  // the picture's regions, when the pixel count is not a multiple of it.
  static uint64_t sample_step(uint64_t pixels) {
    for (uint64_t prime : {499u, 491u, 487u, 503u}) {
      if (pixels > prime && pixels % prime != 0) return prime;
    }
    return 1;
  }

  void set_radius(float radius, float rate) {
    radius_ = static_cast<int>(radius);
    if (radius_ <= 1) radius_ = 0;
    const float r2 = static_cast<float>(radius_) * static_cast<float>(radius_);
    for (int d = 0; d < radius_; ++d) {
      power_[d] = rate * (r2 - static_cast<float>(d * d)) / r2;
    }
  }

  void move(int i, float amount, float r, float g, float b) {
    r_[i] -= amount * (r_[i] - r);
    g_[i] -= amount * (g_[i] - g);
    b_[i] -= amount * (b_[i] - b);
  }

  // The neuron to train: the closest one after its bias. The closest one
  // without bias wins a little frequency; every other one loses some.
  // Written as separate passes over the neurons so that each vectorises; the
  // values and the winners are those of one combined loop (ties go to the
  // lowest index).
  int contest(float r, float g, float b) {
    alignas(32) std::array<int32_t, 256> dist_keys, biased_keys;
    contest_passes(r, g, b, dist_keys.data(), biased_keys.data());
    const int best_pos = first_minimum(dist_keys.data(), n_);
    const int best_biased_pos = first_minimum(biased_keys.data(), n_);
    freq_[best_pos] += kBeta;
    bias_[best_pos] -= 1.0f;
    return best_biased_pos;
  }

  // Distances and biased distances as integers that order like the floats
  // (finite values only, which these are), then the frequency and bias decay.
  [[gnu::target_clones("avx2", "default")]] void contest_passes(float r, float g, float b,
                                                                int32_t* __restrict dist_keys,
                                                                int32_t* __restrict biased_keys) {
    for (int i = 0; i < n_; ++i) {
      const float dist = std::fabs(r_[i] - r) + std::fabs(g_[i] - g) + std::fabs(b_[i] - b);
      dist_keys[i] = ordered_key(dist);
      biased_keys[i] = ordered_key(dist - bias_[i]);
    }
    for (int i = 0; i < n_; ++i) {
      const float lost = freq_[i] * kBeta;
      freq_[i] -= lost;
      bias_[i] += lost * 1024.0f;
    }
  }

  static int32_t ordered_key(float v) {
    const auto bits = std::bit_cast<int32_t>(v);
    return bits ^ ((bits >> 31) & 0x7FFFFFFF);
  }

  int n_;
  int radius_ = 0;
  std::array<float, 256> r_{}, g_{}, b_{}, freq_{}, bias_{};
  std::array<float, 64> power_{};  // the radius never exceeds 256 / 8
};

// ---------------------------------------------------------------------------
// Nearest-colour mapping, with a direct-mapped cache: photographs repeat
// colours from pixel to pixel, and a search is 256 distance computations.

class NearestColour {
 public:
  explicit NearestColour(const std::vector<std::array<uint8_t, 3>>& palette)
      : palette_(palette), keys_(kCacheSize, kEmpty), values_(kCacheSize, 0) {
    for (size_t i = 0; i < palette.size(); ++i) {
      r_[i] = palette[i][0];
      g_[i] = palette[i][1];
      b_[i] = palette[i][2];
    }
  }

  uint8_t operator()(uint32_t rgb) {
    const size_t slot = hash_rgb(rgb) & (kCacheSize - 1);
    if (keys_[slot] == rgb) return values_[slot];
    keys_[slot] = rgb;
    values_[slot] = search(rgb);
    return values_[slot];
  }

 private:
  static constexpr size_t kCacheSize = 1 << 16;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  uint8_t search(uint32_t rgb) const {
    const auto c = channels_of(rgb);
    alignas(32) std::array<int32_t, 256> dist;
    distances(c[0], c[1], c[2], dist.data());
    return static_cast<uint8_t>(first_minimum(dist.data(), static_cast<int>(palette_.size())));
  }

  [[gnu::target_clones("avx2", "default")]] void distances(int32_t r, int32_t g, int32_t b,
                                                           int32_t* __restrict dist) const {
    const int n = static_cast<int>(palette_.size());
    for (int i = 0; i < n; ++i) {
      const int32_t dr = r_[i] - r, dg = g_[i] - g, db = b_[i] - b;
      dist[i] = dr * dr + dg * dg + db * db;
    }
  }

  const std::vector<std::array<uint8_t, 3>>& palette_;
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> values_;
  std::array<int32_t, 256> r_{}, g_{}, b_{};  // the palette by channel, for the search
};

}  // namespace

QuantisedImage quantise_colours(const RgbaView& image, int max_colours, QuantiseAlpha alpha) {
  QuantisedImage out;
  const size_t n = size_t{image.width} * image.height;
  out.indices.assign(n, 0);
  max_colours = std::clamp(max_colours, 1, 256);

  bool any_transparent = false;
  if (alpha == QuantiseAlpha::TransparentIndex) {
    for (size_t i = 0; i < n && !any_transparent; ++i)
      any_transparent = image.pixels[i * 4 + 3] == 0;
  }
  const auto opaque_slots =
      static_cast<size_t>(any_transparent ? std::max(max_colours - 1, 1) : max_colours);

  std::vector<uint32_t> colours;
  if (exact_palette(image, alpha, opaque_slots, colours, out.indices)) {
    for (uint32_t rgb : colours) out.palette.push_back(channels_of(rgb));
  } else {
    ColourMap map(static_cast<int>(opaque_slots));
    map.learn(image, alpha);
    out.palette = map.palette();
    NearestColour nearest(out.palette);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* px = image.pixels + i * 4;
      if (!transparent(px, alpha)) out.indices[i] = nearest(rgb_of(px));
    }
  }
  if (any_transparent) {
    out.transparent_index = static_cast<int>(out.palette.size());
    out.palette.push_back({0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
      if (image.pixels[i * 4 + 3] == 0)
        out.indices[i] = static_cast<uint8_t>(out.transparent_index);
    }
  }
  if (out.palette.empty()) out.palette.push_back({0, 0, 0});
  return out;
}

}  // namespace morv
