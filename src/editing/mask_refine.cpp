// Dilate and contract give exactly the disc's maximum and minimum without
// testing (2r + 1)² offsets per pixel. The disc is a stack of horizontal runs:
// row dy holds the offsets |dx| ≤ h(dy) = ⌊√(r² − dy²)⌋. Per source row the
// extreme over each needed half-width is built from the one before (from the
// row itself while h is small, then from two shifted copies of the narrower
// run), and each is folded at once into the output rows it reaches, held in a
// ring of at most 2r + 1 rows. Work is limited to the mask's bounding box,
// grown by r for dilate (nothing else can change) and by one pixel for
// contract (inside the document, that ring of zeros stands for everything
// beyond the box).
#include "editing/mask_refine.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editing/bucket.hpp"

namespace morv {
namespace {

bool copies_through(uint32_t width, uint32_t height, int32_t radius,
                    const std::vector<uint8_t>& mask) {
  return width == 0 || height == 0 || radius <= 0 || mask.size() != size_t{width} * height;
}

// Half-open rectangle in buffer pixels.
struct Box {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Box nonzero_bounds(const std::vector<uint8_t>& mask, int64_t width, int64_t height) {
  Box box{width, height, 0, 0};
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = mask.data() + y * width;
    const uint8_t* end = row + width;
    const uint8_t* first = std::find_if(row, end, [](uint8_t v) { return v != 0; });
    if (first == end) continue;
    const uint8_t* last = end;
    while (*(last - 1) == 0) --last;
    box.x0 = std::min<int64_t>(box.x0, first - row);
    box.x1 = std::max<int64_t>(box.x1, last - row);
    box.y0 = std::min(box.y0, y);
    box.y1 = y + 1;
  }
  return box;
}

int64_t isqrt(int64_t v) {
  auto h = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (h * h > v) --h;
  while ((h + 1) * (h + 1) <= v) ++h;
  return h;
}

struct MaxOp {
  static constexpr uint8_t kIdentity = 0;
  static uint8_t apply(uint8_t a, uint8_t b) { return std::max(a, b); }
};
struct MinOp {
  static constexpr uint8_t kIdentity = 255;
  static uint8_t apply(uint8_t a, uint8_t b) { return std::min(a, b); }
};

// Widens `cur`, the extreme of `row` over half-width h − 1, to half-width h.
template <class Op>
void widen(uint8_t* __restrict cur, const uint8_t* __restrict row, int64_t n, int64_t h) {
  for (int64_t x = h; x < n; ++x) cur[x] = Op::apply(cur[x], row[x - h]);
  for (int64_t x = 0; x + h < n; ++x) cur[x] = Op::apply(cur[x], row[x + h]);
}

// The extreme over half-width h + d from `cur`, the one over h, with d ≤ h:
// the two windows of half-width h centred d before and d after x overlap and
// together span x ± (h + d). Near the ends the clamped index still covers
// exactly the part of the span inside the row.
template <class Op>
void jump(uint8_t* __restrict out, const uint8_t* __restrict cur, int64_t n, int64_t d) {
  const int64_t left_end = std::min(d, n);
  for (int64_t x = 0; x < left_end; ++x) out[x] = Op::apply(cur[0], cur[std::min(n - 1, x + d)]);
  for (int64_t x = d; x < n - d; ++x) out[x] = Op::apply(cur[x - d], cur[x + d]);
  for (int64_t x = std::max(d, n - d); x < n; ++x) out[x] = Op::apply(cur[x - d], cur[n - 1]);
}

template <class Op>
void fold(uint8_t* __restrict acc, const uint8_t* __restrict cur, int64_t n) {
  for (int64_t x = 0; x < n; ++x) acc[x] = Op::apply(acc[x], cur[x]);
}

// The disc extreme of `mask` inside `region`, everything outside it left out;
// the result holds the region's rows, the rest of the buffer is 0.
template <class Op>
std::vector<uint8_t> disc_extreme(const std::vector<uint8_t>& mask, int64_t width, int64_t radius,
                                  Box region) {
  std::vector<uint8_t> out(mask.size(), 0);
  const int64_t rw = region.x1 - region.x0;
  const int64_t rh = region.y1 - region.y0;
  // Within the region no offset is longer than rw + rh: a larger radius
  // reaches nothing more, and the clamp keeps r² and the ring small.
  const int64_t r = std::min(radius, rw + rh);

  // (h, dy) for dy = 0 … r, h ascending; rows farther than the region's
  // height reach nothing.
  std::vector<std::pair<int64_t, int64_t>> runs;
  for (int64_t dy = std::min(r, rh - 1); dy >= 0; --dy)
    runs.emplace_back(isqrt(r * r - dy * dy), dy);

  const int64_t ring_rows = std::min(2 * r + 1, rh);
  std::vector<uint8_t> ring(static_cast<size_t>(ring_rows * rw));
  auto slot = [&](int64_t y) { return ring.data() + ((y - region.y0) % ring_rows) * rw; };
  auto start_row = [&](int64_t y) {
    if (y < region.y1) std::fill_n(slot(y), rw, Op::kIdentity);
  };
  auto finish_row = [&](int64_t y) {
    std::copy_n(slot(y), rw, out.data() + y * width + region.x0);
  };

  std::vector<uint8_t> cur(static_cast<size_t>(rw));
  std::vector<uint8_t> next(static_cast<size_t>(rw));
  for (int64_t y = region.y0; y < region.y0 + r; ++y) start_row(y);
  for (int64_t s = region.y0; s < region.y1; ++s) {
    start_row(s + r);
    const uint8_t* row = mask.data() + s * width + region.x0;
    std::copy_n(row, rw, cur.data());
    int64_t h = 0;
    for (const auto& [run_h, dy] : runs) {
      // Past rw − 1 the run already spans the whole region row.
      const int64_t target = std::min(run_h, rw - 1);
      while (h < target) {
        if (2 * h >= target) {
          jump<Op>(next.data(), cur.data(), rw, target - h);
          cur.swap(next);
          h = target;
        } else {
          widen<Op>(cur.data(), row, rw, ++h);
        }
      }
      if (s - dy >= region.y0) fold<Op>(slot(s - dy), cur.data(), rw);
      if (dy != 0 && s + dy < region.y1) fold<Op>(slot(s + dy), cur.data(), rw);
    }
    if (s - r >= region.y0) finish_row(s - r);
  }
  for (int64_t y = std::max(region.y0, region.y1 - r); y < region.y1; ++y) finish_row(y);
  return out;
}

}  // namespace

std::vector<uint8_t> feather_mask(uint32_t width, uint32_t height, int32_t radius,
                                  const std::vector<uint8_t>& mask) {
  if (copies_through(width, height, radius, mask)) return mask;
  return box_blur_selection_mask_pass(
      width, height, radius, box_blur_selection_mask_pass(width, height, radius, mask, true),
      false);
}

std::vector<uint8_t> dilate_mask(uint32_t width, uint32_t height, int32_t radius,
                                 const std::vector<uint8_t>& mask) {
  if (copies_through(width, height, radius, mask)) return mask;
  const int64_t w = width, h = height, r = radius;
  Box box = nonzero_bounds(mask, w, h);
  if (box.empty()) return mask;
  box = {std::max<int64_t>(0, box.x0 - r), std::max<int64_t>(0, box.y0 - r),
         std::min(w, box.x1 + r), std::min(h, box.y1 + r)};
  return disc_extreme<MaxOp>(mask, w, r, box);
}

std::vector<uint8_t> contract_mask(uint32_t width, uint32_t height, int32_t radius,
                                   const std::vector<uint8_t>& mask) {
  if (copies_through(width, height, radius, mask)) return mask;
  const int64_t w = width, h = height;
  Box box = nonzero_bounds(mask, w, h);
  if (box.empty()) return mask;
  box = {std::max<int64_t>(0, box.x0 - 1), std::max<int64_t>(0, box.y0 - 1),
         std::min(w, box.x1 + 1), std::min(h, box.y1 + 1)};
  return disc_extreme<MinOp>(mask, w, radius, box);
}

}  // namespace morv
