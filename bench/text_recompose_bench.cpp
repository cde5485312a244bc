// A layer holding one text of N characters (2,000,000 and 20,000,000, in
// rows of 100) on a 2000 × 1500 document, composed again after an edit that
// leaves the text as it is: a 200-pixel stroke added beside it on the same
// layer, taken away again between rounds (warm cache).
//   TextRecompose/AfterStroke/N — the composite after the stroke;
//     "first_layout_ms" is the reference, the text laid out once from
//     nothing by the engine (measured in the same run, before the rounds),
//     and "x_first_layout" the composite's time over it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/os/font_database_fc.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/text/text_layout_job.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

Document text_document(size_t chars) {
  std::string row;
  for (int i = 0; i < 99; ++i) row += static_cast<char>('a' + (i * 7) % 26);
  row += '\n';
  std::string text;
  text.reserve(chars + row.size());
  while (text.size() < chars) text += row;
  text.resize(chars);
  Document doc;
  doc.size = {2000, 1500};
  Layer layer;
  layer.id = 1;
  layer.texts.push_back(TextItem{.id = 9, .pos = {40, 60}, .text = std::move(text), .size = 14});
  doc.layers.push_back(std::move(layer));
  return doc;
}

void BM_TextRecompose_AfterStroke(benchmark::State& state) {
  Document doc = text_document(static_cast<size_t>(state.range(0)));
  FontRegistry fonts(std::make_unique<FontconfigDatabase>());
  TextEngine engine;
  engine.set_fonts(fonts.definitions());
  const TextContext text{engine, fonts};

  // The reference: one layout from nothing, as each composite made at
  // least twice (once to fill the atlas, once per tile it painted) before
  // layouts were kept.
  const auto t_first = Clock::now();
  benchmark::DoNotOptimize(text_layout_job(engine, fonts, doc.layers[0].texts[0], 1.0f));
  const double first_ms = ms_since(t_first);

  CompositorCache cache;
  compose_document(cache, text, doc, std::nullopt, std::nullopt);
  Stroke stroke;
  stroke.z = 10;
  stroke.color = Rgba{200, 40, 90, 255};
  for (int k = 0; k <= 20; ++k) stroke.points.push_back({Vec2{900.0f + 10.0f * k, 700.0f}, 8.0f});
  double total = 0;
  int64_t runs = 0;
  uint64_t id = 100;
  const uint64_t made = engine.layouts_made();
  for (auto _ : state) {
    stroke.id = ++id;
    const auto t0 = Clock::now();
    doc.layers[0].strokes.push_back(stroke);
    benchmark::DoNotOptimize(compose_document(cache, text, doc, std::nullopt, std::nullopt));
    total += ms_since(t0);
    ++runs;
    state.PauseTiming();
    doc.layers[0].strokes.pop_back();
    compose_document(cache, text, doc, std::nullopt, std::nullopt);
    state.ResumeTiming();
  }
  const double ms = total / double(std::max<int64_t>(runs, 1));
  state.counters["ms"] = ms;
  state.counters["first_layout_ms"] = first_ms;
  state.counters["x_first_layout"] = ms / first_ms;
  state.counters["layouts_per_round"] =
      double(engine.layouts_made() - made) / double(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_TextRecompose_AfterStroke)
    ->Arg(2'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace morv
