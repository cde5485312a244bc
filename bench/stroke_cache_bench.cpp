// Stroke ends over strokes: on a 2048 × 2048 document (an opaque photo-like
// raster layer under a layer of vector strokes), the composition that ends
// the Nth 200-px stroke drawn over one area, on a warm cache:
//   StrokeCache/OverStrokes — "first_ms" and "eightieth_ms" for N = 1 and 80,
//                             "x_first" their ratio (aim ≤ 2); "no_tiles_ms"
//                             the 80th with the kept tiles turned off (every
//                             stroke beneath painted again, the earlier path).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "platform/os/font_database_fc.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 2048;

Stroke scribble(uint64_t n) {
  Stroke s;
  s.id = 1000 + n;
  s.z = double(n);
  s.color = Rgba{uint8_t(n * 37), uint8_t(n * 91), 160, uint8_t(n % 3 == 0 ? 150 : 255)};
  const float dx = float(n % 7) * 3.0f, dy = float(n % 5) * 4.0f;
  for (int k = 0; k <= 20; ++k) {
    const float t = float(k) * 10.0f;
    s.points.push_back({{900.0f + dx + t, 1000.0f + dy + 30.0f * std::sin(t * 0.03f)}, 12.0f});
  }
  return s;
}

Document document() {
  Document doc;
  doc.size = {kSide, kSide};
  Layer photo("Photo", 1);
  for (int ty = 0; ty < int(kSide) / kTileSize; ++ty) {
    for (int tx = 0; tx < int(kSide) / kTileSize; ++tx) {
      Tile& tile = photo.raster.tile_for_write({tx, ty});
      for (size_t i = 0; i < kTileBytes; i += 4) {
        tile.bytes[i] = uint8_t(i >> 4);
        tile.bytes[i + 1] = uint8_t(tx * 30 + ty);
        tile.bytes[i + 2] = uint8_t(i >> 11);
        tile.bytes[i + 3] = 255;
      }
    }
  }
  doc.layers.push_back(std::move(photo));
  doc.layers.push_back(Layer("Strokes", 2));
  return doc;
}

struct Setup {
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  Setup() { engine.set_fonts(fonts.definitions()); }
  TextContext text() { return {engine, fonts}; }
};

// The mean time of the composition that ends stroke `n` (strokes 1..n−1
// already committed and composed), over `rounds` undo-and-redraw rounds.
double stroke_end_ms(Setup& setup, CompositorCache& cache, Document& doc, uint64_t n,
                     int rounds) {
  std::vector<Stroke>& strokes = doc.layers[1].strokes;
  strokes.clear();
  compose_document(cache, setup.text(), doc, std::nullopt, std::nullopt);
  for (uint64_t k = 1; k < n; ++k) {
    strokes.push_back(scribble(k));
    compose_document(cache, setup.text(), doc, std::nullopt, std::nullopt);
  }
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    strokes.push_back(scribble(n));
    benchmark::DoNotOptimize(compose_document(cache, setup.text(), doc, std::nullopt, std::nullopt));
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    strokes.pop_back();
    compose_document(cache, setup.text(), doc, std::nullopt, std::nullopt);
  }
  return total / rounds;
}

void BM_StrokeCache_OverStrokes(benchmark::State& state) {
  Setup setup;
  Document doc = document();
  double first = 0, eightieth = 0, no_tiles = 0;
  for (auto _ : state) {
    CompositorCache cache;
    first = stroke_end_ms(setup, cache, doc, 1, 10);
    eightieth = stroke_end_ms(setup, cache, doc, 80, 10);
    CompositorCache bare;
    bare.stroke_tile_budget = 0;
    no_tiles = stroke_end_ms(setup, bare, doc, 80, 3);
  }
  state.counters["first_ms"] = first;
  state.counters["eightieth_ms"] = eightieth;
  state.counters["x_first"] = eightieth / first;
  state.counters["no_tiles_ms"] = no_tiles;
}
BENCHMARK(BM_StrokeCache_OverStrokes)
    ->Name("StrokeCache/OverStrokes")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace morv
