// The pixel selection mask update over a 4096² page, each next to the cost of
// simply filling the full mask's tiles: a memset of a fresh 64 MiB buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "editing/selection_mask.hpp"

namespace morv {
namespace {

// Times update_selection_mask for rectangle, ellipse, box-union and polygon coverage, with a plain
// memset as the yardstick. The Replace rows start each pass from an empty mask, so creating and
// releasing its contents is part of their time. The Intersect row starts from a copy of a full
// mask and pauses the timer round the copy and the release. Shape data is prepared once, before
// the loops.
constexpr uint32_t kSide = 4096;
constexpr float kPage = static_cast<float>(kSide);

void BM_ReferenceMemset64MiB(benchmark::State& state) {
  constexpr size_t kBytes = size_t{kSide} * kSide * 4;
  for (auto _ : state) {
    // malloc leaves the buffer unfilled, so the memset is the only fill; make_unique would zero it
    // first.
    std::unique_ptr<uint8_t[]> buffer(static_cast<uint8_t*>(std::malloc(kBytes)));
    std::memset(buffer.get(), 0xFF, kBytes);
    benchmark::DoNotOptimize(buffer.get());
    // release() gives up ownership before free; otherwise the unique_ptr would call delete[] on
    // malloc's memory.
    std::free(buffer.release());
  }
}
BENCHMARK(BM_ReferenceMemset64MiB)->Unit(benchmark::kMillisecond);

void BM_ReplaceRectangleOverThePage(benchmark::State& state) {
  for (auto _ : state) {
    Raster mask;
    update_selection_mask(mask, kSide, kSide, {0, 0}, {kPage, kPage}, RectCoverage{},
                          SelectionMode::Replace);
    benchmark::DoNotOptimize(mask.tile_count());
  }
}
BENCHMARK(BM_ReplaceRectangleOverThePage)->Unit(benchmark::kMillisecond);

void BM_ReplacePageEllipse(benchmark::State& state) {
  // Half the page, 2048, is both the centre and the distance from it to each edge.
  const Vec2 c{kPage / 2, kPage / 2};
  for (auto _ : state) {
    Raster mask;
    update_selection_mask(mask, kSide, kSide, {0, 0}, {kPage, kPage}, EllipseCoverage{c, c},
                          SelectionMode::Replace);
    benchmark::DoNotOptimize(mask.tile_count());
  }
}
BENCHMARK(BM_ReplacePageEllipse)->Unit(benchmark::kMillisecond);

void BM_IntersectSmallRectangleOnAFullMask(benchmark::State& state) {
  Raster full;
  update_selection_mask(full, kSide, kSide, {0, 0}, {kPage, kPage}, RectCoverage{},
                        SelectionMode::Replace);
  for (auto _ : state) {
    state.PauseTiming();
    Raster mask = full;  // shares the tiles: the update pays for its clones
    state.ResumeTiming();
    update_selection_mask(mask, kSide, kSide, {1000, 1000}, {1100, 1100}, RectCoverage{},
                          SelectionMode::Intersect);
    benchmark::DoNotOptimize(mask.tile_count());
    state.PauseTiming();
    // Drops the tiles while the timer is paused, leaving the destructor at the end of the pass an
    // empty raster.
    mask = Raster{};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IntersectSmallRectangleOnAFullMask)->Unit(benchmark::kMillisecond);

void BM_WandUnionOf2000Boxes(benchmark::State& state) {
  std::vector<BoxUnionCoverage::Box> boxes;
  uint64_t s = 12345;
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps 24 bits, which a float holds exactly, so the result is at least 0 and below
    // 1.
    return static_cast<float>(s >> 40) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < 2000; ++i) {
    // Corners stay below 3896 and sides below 200, so no box passes the page edge at 4096.
    const Vec2 at{next() * (kPage - 200), next() * (kPage - 200)};
    boxes.push_back({at, {at.x + 20 + next() * 180, at.y + 20 + next() * 180}});
  }
  for (auto _ : state) {
    Raster mask;
    update_selection_mask(mask, kSide, kSide, {0, 0}, {kPage, kPage}, BoxUnionCoverage{boxes},
                          SelectionMode::Replace);
    benchmark::DoNotOptimize(mask.tile_count());
  }
}
BENCHMARK(BM_WandUnionOf2000Boxes)->Unit(benchmark::kMillisecond);

void BM_LassoOf1000PointsOverThePage(benchmark::State& state) {
  // A wobbly closed loop round the page centre, reaching near its edges.
  std::vector<Vec2> points;
  for (int i = 0; i < 1000; ++i) {
    const double a = i * 2 * 3.14159265358979 / 1000;
    // The radius swings between 0.21 and 0.49 of the page, about 860 to 2007 pixels, in 17 waves.
    // From the centre at 2048 the loop therefore stays within about 41 to 4055 on both axes.
    const double r = kPage * (0.35 + 0.14 * std::sin(a * 17));
    points.push_back({static_cast<float>(kPage / 2 + r * std::cos(a)),
                      static_cast<float>(kPage / 2 + r * std::sin(a))});
  }
  for (auto _ : state) {
    Raster mask;
    // The coverage object is built from the points inside the loop, so its construction is timed
    // too.
    update_selection_mask(mask, kSide, kSide, {0, 0}, {kPage, kPage}, PolygonCoverage{points},
                          SelectionMode::Replace);
    benchmark::DoNotOptimize(mask.tile_count());
  }
}
BENCHMARK(BM_LassoOf1000PointsOverThePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
