// The layers panel's picture of a long scribble: one stroke of N points, 4 px
// wide, wandering over a 2000 × 1500 page in steps of up to 60 px (the shape
// tests/window/lib/heavy_project.py gives its "stroke" project), scaled to
// the 32 × 24 thumbnail as the thumbnail job scales it, and composed there
// through a fresh cache, as the job's first picture after an open is:
//   Thumbnail/ScribbleExact   — the exact rule, which the canvas and exports
//                               keep: the reference;
//   Thumbnail/ScribbleByArea  — the thumbnails' rule for ribbons at the
//                               one-pixel floor of their width.
// The time column is wall time; "cpu_s" is the processor time of the whole
// process per picture, every core the exact rule paints on included.
// Run with --benchmark_filter=Thumbnail/Scribble.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <random>

#include "editing/element_transforms.hpp"
#include "platform/os/font_database_fc.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

constexpr Size2u kPage{2000, 1500};
constexpr Size2u kThumbnail{32, 24};

double process_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The page's scribble, already at the thumbnail's size.
Document small_scribble(size_t points) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> step(-60.0f, 60.0f);
  Stroke stroke;
  stroke.id = 1;
  stroke.color = {1, 80, 160, 255};
  stroke.smooth = false;
  stroke.points.reserve(points);
  Vec2 at{1000.0f, 750.0f};
  for (size_t i = 0; i < points; ++i) {
    stroke.points.push_back({at, 4.0f});
    at.x = std::clamp(at.x + step(rng), 0.0f, static_cast<float>(kPage.width));
    at.y = std::clamp(at.y + step(rng), 0.0f, static_cast<float>(kPage.height));
  }
  Document doc;
  doc.size = kThumbnail;
  doc.layers.emplace_back("scribble", 1);
  doc.layers[0].strokes.push_back(std::move(stroke));
  scale_layer_elements(doc.layers[0],
                       static_cast<float>(kThumbnail.width) / static_cast<float>(kPage.width),
                       static_cast<float>(kThumbnail.height) / static_cast<float>(kPage.height));
  return doc;
}

void compose_scribble(benchmark::State& state, ThinRibbons rule) {
  const Document doc = small_scribble(static_cast<size_t>(state.range(0)));
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  engine.set_fonts(fonts.definitions());
  double cpu = 0;
  for (auto _ : state) {
    CompositorCache cache;
    cache.thin_ribbons = rule;
    const double start = process_seconds();
    const auto image =
        compose_document(cache, TextContext{engine, fonts}, doc, std::nullopt, std::nullopt);
    cpu += process_seconds() - start;
    if (!image) state.SkipWithError("nothing composed");
    benchmark::DoNotOptimize(image);
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void BM_ScribbleExact(benchmark::State& state) { compose_scribble(state, ThinRibbons::Exact); }
void BM_ScribbleByArea(benchmark::State& state) { compose_scribble(state, ThinRibbons::ByArea); }

BENCHMARK(BM_ScribbleExact)
    ->Name("Thumbnail/ScribbleExact")
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_ScribbleByArea)
    ->Name("Thumbnail/ScribbleByArea")
    ->Arg(200'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace morv
