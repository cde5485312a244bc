/*
 * Compares dilate_mask and contract_mask with a brute-force maximum or minimum over a disc, on
 * seeded masks of different shapes and for radii 0 to 9. Fixed cases then pin down huge, zero and
 * negative radii, mismatched sizes, the feathered edge, and what happens at the buffer border.
 * Pixels outside the buffer are ignored throughout, neither selected nor empty, and several of the
 * expected values depend on that.
 */
#include "editing/mask_refine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace morv {
namespace {

using Bytes = std::vector<uint8_t>;

// The literal definition: every offset of the (2r + 1)² square tested against
// the disc, pixels outside the buffer left out.
Bytes reference(uint32_t w, uint32_t h, int32_t r, const Bytes& m, bool largest) {
  Bytes out(m.size());
  for (int32_t y = 0; y < int32_t(h); ++y) {
    for (int32_t x = 0; x < int32_t(w); ++x) {
      // Starting from the pixel itself makes r = 0 return the input.
      uint8_t v = m[size_t(y) * w + x];
      for (int32_t dy = -r; dy <= r; ++dy) {
        for (int32_t dx = -r; dx <= r; ++dx) {
          const int32_t sx = x + dx, sy = y + dy;
          // The disc includes its rim: for r = 2 the offset (1, 1) counts, since 2 <= 4, but (2,
          // 1) does not, since 5 > 4.
          if (dx * dx + dy * dy > r * r || sx < 0 || sy < 0 || sx >= int32_t(w) ||
              sy >= int32_t(h)) {
            continue;
          }
          const uint8_t s = m[size_t(sy) * w + sx];
          v = largest ? std::max(v, s) : std::min(v, s);
        }
      }
      out[size_t(y) * w + x] = v;
    }
  }
  return out;
}

struct MaskCase {
  std::string name;
  uint32_t w, h;
  Bytes mask;
};

// Dense noise, a sparse blob away from the borders (the bounding-box path),
// a blob touching a corner, and a full buffer with a few holes.
std::vector<MaskCase> random_masks(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<MaskCase> cases;
  MaskCase dense{"dense", 17, 13, Bytes(17 * 13)};
  for (uint8_t& v : dense.mask) v = uint8_t(byte(rng));
  cases.push_back(dense);
  MaskCase blob{"blob", 31, 23, Bytes(31 * 23, 0)};
  for (uint32_t y = 9; y < 14; ++y) {
    // The | 1 keeps every blob pixel nonzero, so the nonzero box is exactly columns 12–18 and rows
    // 9–13.
    for (uint32_t x = 12; x < 19; ++x) blob.mask[y * 31 + x] = uint8_t(byte(rng) | 1);
  }
  cases.push_back(blob);
  MaskCase corner{"corner", 12, 20, Bytes(12 * 20, 0)};
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 5; ++x) corner.mask[y * 12 + x] = uint8_t(byte(rng));
  }
  cases.push_back(corner);
  MaskCase holes{"holes", 19, 9, Bytes(19 * 9, 255)};
  // Positions may repeat, so there are at most six holes, each with a value from 0 to 127.
  for (int i = 0; i < 6; ++i)
    holes.mask[size_t(byte(rng)) % holes.mask.size()] = uint8_t(byte(rng) / 2);
  cases.push_back(holes);
  return cases;
}

TEST(MaskRefine, DilateAndContractEqualTheLiteralDisc) {
  for (int32_t r = 0; r <= 9; ++r) {
    // The seed depends on the radius, so each radius sees different noise and a failure can still
    // be repeated.
    for (const MaskCase& c : random_masks(uint32_t(r) + 7)) {
      SCOPED_TRACE(c.name + " r=" + std::to_string(r));
      EXPECT_EQ(dilate_mask(c.w, c.h, r, c.mask), reference(c.w, c.h, r, c.mask, true));
      EXPECT_EQ(contract_mask(c.w, c.h, r, c.mask), reference(c.w, c.h, r, c.mask, false));
    }
  }
}

TEST(MaskRefine, HugeRadiusReachesTheWholeBuffer) {
  Bytes m(9 * 7, 0);
  m[3 * 9 + 4] = 200;
  m[0] = 10;
  EXPECT_EQ(dilate_mask(9, 7, INT32_MAX, m), Bytes(m.size(), 200));
  EXPECT_EQ(contract_mask(9, 7, INT32_MAX, m), Bytes(m.size(), 0));
  // A uniform mask must survive: if the outside counted as 0, this would come back empty.
  EXPECT_EQ(contract_mask(9, 7, INT32_MAX, Bytes(m.size(), 77)), Bytes(m.size(), 77));
}

TEST(MaskRefine, NoRadiusOrAWrongSizeGivesACopy) {
  const Bytes m{0, 255, 7, 0, 3, 9};
  // The three functions share one signature, so one loop covers them. The mask holds 3 × 2 pixels,
  // so widths 0 and 4 do not match it.
  for (auto* op : {&feather_mask, &dilate_mask, &contract_mask}) {
    EXPECT_EQ(op(3, 2, 0, m), m);
    EXPECT_EQ(op(3, 2, -4, m), m);
    EXPECT_EQ(op(0, 2, 3, m), m);
    EXPECT_EQ(op(4, 2, 3, m), m);
  }
}

TEST(MaskRefine, FeatherSoftensAnEdgeAndKeepsAFullAreaToTheBorder) {
  // Columns 0–3 empty, 4–7 full: the pixels beside the edge become 85 and 170.
  Bytes edge(8 * 5, 0);
  for (uint32_t y = 0; y < 5; ++y) std::fill_n(edge.begin() + y * 8 + 4, 4, 255);
  const Bytes out = feather_mask(8, 5, 1, edge);
  for (uint32_t y = 0; y < 5; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(out[y * 8 + 2], 0);
    EXPECT_EQ(out[y * 8 + 3], 85);
    EXPECT_EQ(out[y * 8 + 4], 170);
    EXPECT_EQ(out[y * 8 + 7], 255);
  }
  EXPECT_EQ(feather_mask(6, 4, 3, Bytes(24, 255)), Bytes(24, 255));
}

TEST(MaskRefine, DilateThenContractFillsASmallHole) {
  Bytes m(15 * 15, 255);
  m[7 * 15 + 7] = 0;
  m[7 * 15 + 8] = 0;
  // Dilation closes the two-pixel hole, and contraction of the now full buffer finds no smaller
  // value, even at the border.
  EXPECT_EQ(contract_mask(15, 15, 2, dilate_mask(15, 15, 2, m)), Bytes(m.size(), 255));
}

TEST(MaskRefine, ContractKeepsPixelsAlongTheBufferBorder) {
  // Rows 0–3 selected across the whole width: the border row stays selected
  // and the edge moves in from the inside only.
  Bytes m(10 * 8, 0);
  std::fill_n(m.begin(), 40, 255);
  const Bytes out = contract_mask(10, 8, 2, m);
  for (uint32_t x = 0; x < 10; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(out[x], 255);
    EXPECT_EQ(out[10 + x], 255);
    // Row 2 reaches the empty row 4 at radius 2, while row 1 reaches only row 3.
    EXPECT_EQ(out[20 + x], 0);
  }
}

}  // namespace
}  // namespace morv
