// The magic wand's Contiguous scope on layers of 10,000 and 20,000 strokes,
// next to the earlier growth that compared every reached box with every
// box, on the same layout in the same run, and to a memset of the bytes of
// the pixel mask the command writes. The layout: a grid of short bars
// whose boxes touch their neighbours, three in four of the seed's colour, so
// the click reaches a large share of the layer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/gestures/magic_wand.hpp"
#include "editing/touching_boxes.hpp"

namespace morv {
namespace {

constexpr Rgba kSeed{200, 0, 0, 255};
constexpr Rgba kOther{0, 0, 255, 255};
constexpr int kColumns = 200;

// Bars 10 px wide: each box is 20 × 10 and meets the boxes beside, above
// and below it.
void fill_grid(App& app, int count) {
  app.document.size = {4096, 4096};
  app.document.layers = {Layer("L", 1)};
  std::mt19937 rng{56};
  std::bernoulli_distribution seed_colour(0.75);
  std::vector<Stroke>& strokes = app.document.layers[0].strokes;
  for (int i = 0; i < count; ++i) {
    const auto x = static_cast<float>(20 * (i % kColumns));
    const auto y = static_cast<float>(10 * (i / kColumns) + 5);
    const Rgba color = i == 0 || seed_colour(rng) ? kSeed : kOther;
    strokes.push_back(Stroke{.id = static_cast<uint64_t>(i + 1),
                             .points = {{{x + 5, y}, 10}, {{x + 15, y}, 10}},
                             .color = color});
  }
  app.wand_scope = WandScope::Contiguous;
}

void BM_MagicWandContiguous(benchmark::State& state) {
  App app;
  fill_grid(app, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    app.selection.clear();
    magic_wand_select(app, {10, 5}, SelectionMode::Replace);
    benchmark::DoNotOptimize(app.selection.size());
  }
  state.counters["selected"] = static_cast<double>(app.selection.size());
}
// The floor under the command: its pixel mask's tiles are fresh memory, so
// a memset of a fresh buffer of the same bytes.
void BM_ReferenceMemsetOfTheMaskTiles(benchmark::State& state) {
  App app;
  fill_grid(app, static_cast<int>(state.range(0)));
  magic_wand_select(app, {10, 5}, SelectionMode::Replace);
  const size_t bytes = app.pixel_selection_mask->tile_count() * kTileBytes;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> buffer(static_cast<uint8_t*>(std::malloc(bytes)));
    std::memset(buffer.get(), 0xFF, bytes);
    benchmark::DoNotOptimize(buffer.get());
    std::free(buffer.release());
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_ReferenceMemsetOfTheMaskTiles)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MagicWandContiguous)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The growth alone over the boxes of the seed's colour, without the hit
// test, the box collection and the pixel mask of the full command.
void BM_ContiguousGrowth(benchmark::State& state) {
  App app;
  fill_grid(app, static_cast<int>(state.range(0)));
  std::vector<ReachBox> boxes;
  const std::vector<Stroke>& strokes = app.document.layers[0].strokes;
  for (const ElementBox& b : collect_element_boxes(app)) {
    if (strokes[b.id - 1].color == kSeed) boxes.push_back({b.min, b.max});
  }
  size_t reached = 0;
  for (auto _ : state) {
    reached = boxes_reached(boxes, 0).size();
    benchmark::DoNotOptimize(reached);
  }
  state.counters["selected"] = static_cast<double>(reached);
}
BENCHMARK(BM_ContiguousGrowth)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The reference: the earlier growth, which looked for each reached box and
// then tested every box of the layer against it.
std::unordered_set<uint64_t> quadratic_growth(const std::vector<ElementBox>& boxes,
                                              const std::unordered_map<uint64_t, Rgba>& colors,
                                              uint64_t start) {
  std::vector<uint64_t> stack{start};
  std::unordered_set<uint64_t> visited;
  while (!stack.empty()) {
    const uint64_t id = stack.back();
    stack.pop_back();
    if (!visited.insert(id).second) continue;
    const ElementBox* own = nullptr;
    for (const ElementBox& b : boxes) {
      if (b.id == id) {
        own = &b;
        break;
      }
    }
    if (!own) continue;
    for (const ElementBox& b : boxes) {
      if (visited.contains(b.id)) continue;
      auto c = colors.find(b.id);
      if (c == colors.end() || c->second != kSeed) continue;
      if (b.min.x <= own->max.x && b.min.y <= own->max.y && own->min.x <= b.max.x &&
          own->min.y <= b.max.y) {
        stack.push_back(b.id);
      }
    }
  }
  return visited;
}

void BM_QuadraticGrowthReference(benchmark::State& state) {
  App app;
  fill_grid(app, static_cast<int>(state.range(0)));
  const std::vector<ElementBox> boxes = collect_element_boxes(app);
  std::unordered_map<uint64_t, Rgba> colors;
  for (const Stroke& s : app.document.layers[0].strokes) colors.emplace(s.id, s.color);
  size_t reached = 0;
  for (auto _ : state) {
    reached = quadratic_growth(boxes, colors, 1).size();
    benchmark::DoNotOptimize(reached);
  }
  state.counters["selected"] = static_cast<double>(reached);
}
BENCHMARK(BM_QuadraticGrowthReference)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
