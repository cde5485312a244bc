#include "io/colour_quantise.hpp"

#include <algorithm>

namespace morv {
namespace {

constexpr int kBins = 32 * 32 * 32;

int bin_of(const uint8_t* px) { return ((px[0] >> 3) << 10) | ((px[1] >> 3) << 5) | (px[2] >> 3); }

struct Box {
  int lo[3], hi[3];  // inclusive 5-bit bounds
  uint64_t count = 0;
};

struct Histogram {
  std::vector<uint32_t> count = std::vector<uint32_t>(kBins, 0);
  std::vector<std::array<uint64_t, 3>> sum = std::vector<std::array<uint64_t, 3>>(kBins);
};

void shrink(Box& box, const Histogram& h) {
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  box.count = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const uint32_t c = h.count[(r << 10) | (g << 5) | b];
        if (c == 0) continue;
        box.count += c;
        const int v[3] = {r, g, b};
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], v[k]);
          hi[k] = std::max(hi[k], v[k]);
        }
      }
  if (box.count == 0) return;
  for (int k = 0; k < 3; ++k) {
    box.lo[k] = lo[k];
    box.hi[k] = hi[k];
  }
}

// Splits along the longest side at the median count; false when the box is a single bin.
bool split(Box& box, Box& other, const Histogram& h) {
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
  }
  if (box.hi[axis] == box.lo[axis]) return false;
  std::vector<uint64_t> per_slice(32, 0);
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const int v[3] = {r, g, b};
        per_slice[v[axis]] += h.count[(r << 10) | (g << 5) | b];
      }
  uint64_t running = 0;
  int cut = box.lo[axis];
  for (int s = box.lo[axis]; s < box.hi[axis]; ++s) {
    running += per_slice[s];
    cut = s;
    if (running * 2 >= box.count) break;
  }
  other = box;
  box.hi[axis] = cut;
  other.lo[axis] = cut + 1;
  shrink(box, h);
  shrink(other, h);
  return true;
}

}  // namespace

QuantisedImage quantise_colours(const RgbaView& image, int max_colours) {
  QuantisedImage out;
  const size_t n = size_t{image.width} * image.height;
  out.indices.assign(n, 0);
  max_colours = std::clamp(max_colours, 1, 256);

  Histogram h;
  bool any_transparent = false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* px = image.pixels + i * 4;
    if (px[3] == 0) {
      any_transparent = true;
      continue;
    }
    const int b = bin_of(px);
    ++h.count[b];
    for (int k = 0; k < 3; ++k) h.sum[b][k] += px[k];
  }
  const int opaque_slots = any_transparent ? std::max(max_colours - 1, 1) : max_colours;

  std::vector<Box> boxes;
  Box all{{0, 0, 0}, {31, 31, 31}, 0};
  shrink(all, h);
  if (all.count > 0) boxes.push_back(all);
  while (static_cast<int>(boxes.size()) < opaque_slots) {
    // Split the most populated box that can still be split.
    int pick = -1;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      const Box& b = boxes[i];
      const bool splittable = b.hi[0] > b.lo[0] || b.hi[1] > b.lo[1] || b.hi[2] > b.lo[2];
      if (splittable && (pick < 0 || b.count > boxes[pick].count)) pick = i;
    }
    if (pick < 0) break;
    Box other;
    if (!split(boxes[pick], other, h)) break;
    boxes.push_back(other);
  }

  std::vector<uint8_t> bin_index(kBins, 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& box = boxes[i];
    uint64_t total = 0, sum[3] = {0, 0, 0};
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
      for (int g = box.lo[1]; g <= box.hi[1]; ++g)
        for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
          const int bin = (r << 10) | (g << 5) | b;
          if (h.count[bin] == 0) continue;
          bin_index[bin] = static_cast<uint8_t>(i);
          total += h.count[bin];
          for (int k = 0; k < 3; ++k) sum[k] += h.sum[bin][k];
        }
    std::array<uint8_t, 3> colour{};
    for (int k = 0; k < 3; ++k)
      colour[k] = static_cast<uint8_t>(total ? (sum[k] + total / 2) / total : 0);
    out.palette.push_back(colour);
  }
  if (any_transparent) {
    out.transparent_index = static_cast<int>(out.palette.size());
    out.palette.push_back({0, 0, 0});
  }
  if (out.palette.empty()) out.palette.push_back({0, 0, 0});
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* px = image.pixels + i * 4;
    out.indices[i] =
        px[3] == 0 ? static_cast<uint8_t>(out.transparent_index) : bin_index[bin_of(px)];
  }
  return out;
}

}  // namespace morv
