// The cost of painting one stored stroke of N distinct points (a smoothed,
// opaque ribbon 8 px wide going back and forth over a 2048 × 2048 document)
// into the document's image, as the compositor does:
//   ns_per_point     — processor time per point (linear time keeps it flat as
//                      N grows);
//   bytes_per_point  — the peak of resident memory during the paint above
//                      what the process held before, per point.
// Run with --benchmark_filter=Stroke.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "platform/os/font_database_fc.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/vector_paint.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 2048;

// A status line of this process in KiB ("VmRSS:", "VmHWM:").
uint64_t status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word) {
    if (word == key) {
      uint64_t kib = 0;
      in >> kib;
      return kib;
    }
  }
  return 0;
}

// Processor time of this thread: on a shared machine, wall time would
// measure the neighbours too.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sets the resident peak back to the current size (Linux 4.0 and later).
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Back and forth across the document in rows 12 px apart, with a wobble,
// a quarter of a pixel between points: every point distinct, and the same
// density of ribbon per pixel whatever the number of points, so that the
// time per point stays flat when the paint is linear.
Layer serpentine_stroke(size_t points) {
  Stroke stroke;
  stroke.id = 1;
  stroke.color = {20, 90, 200, 255};
  stroke.points.reserve(points);
  constexpr double kStep = 0.25, kRowLength = 1900.0, kRowGap = 12.0;
  for (size_t i = 0; i < points; ++i) {
    const double along = static_cast<double>(i) * kStep;
    const double row = std::floor(along / kRowLength);
    double x = std::fmod(along, kRowLength);
    if (std::fmod(row, 2.0) != 0.0) x = kRowLength - x;
    const double y = 40.0 + row * kRowGap + 3.0 * std::sin(along * 0.05);
    stroke.points.push_back({{static_cast<float>(70.0 + x), static_cast<float>(y)}, 8.0f});
  }
  Layer layer("Stroke", 1);
  layer.strokes.push_back(std::move(stroke));
  return layer;
}

void BM_StrokePaint(benchmark::State& state) {
  const auto points = static_cast<size_t>(state.range(0));
  const Layer layer = serpentine_stroke(points);
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  engine.set_fonts(fonts.definitions());
  PremulImage image(kSide, kSide);
  double peak_bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(image.pixels.begin(), image.pixels.end(), 0u);
    reset_peak();
    const uint64_t before = status_kib("VmRSS:");
    state.ResumeTiming();
    const double start = thread_seconds();
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, layer, TextContext{engine, fonts}, std::nullopt, atlas,
                        image.bounds());
    benchmark::DoNotOptimize(image.pixels.data());
    seconds += thread_seconds() - start;
    state.PauseTiming();
    peak_bytes = std::max(peak_bytes, static_cast<double>(status_kib("VmHWM:") - before) * 1024);
    state.ResumeTiming();
  }
  state.counters["ns_per_point"] =
      seconds * 1e9 / (static_cast<double>(points) * static_cast<double>(state.iterations()));
  state.counters["bytes_per_point"] = peak_bytes / static_cast<double>(points);
}
BENCHMARK(BM_StrokePaint)
    ->Name("Stroke/Paint")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace morv
