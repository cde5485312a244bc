// One dab on a 3000 × 2000 photo document of five layers (photo, a layer
// painted below, the adjustment, a layer painted above, a multiplied top
// layer), for a Gaussian blur r = 10, a noise reduction, a motion blur of
// distance 20 and automatic levels (which reads the whole page):
//   SpatialAdjustment/DabBelow — a 21 × 21 dab on the layer below the
//                                adjustment, composed on a warm cache, with
//                                the copy of the changed rectangle that the
//                                canvas uploads;
//   SpatialAdjustment/DabAbove — the same on the layer above it;
//   SpatialAdjustment/Whole    — the reference: the whole page composed again
//                                from warm layer images, the adjustment run
//                                over all of it, as every edit did before
//                                the kept levels;
//   SpatialAdjustment/Fresh    — a whole recomposition with a new cache;
//   SpatialAdjustment/BackgroundDab — automatic levels: the dab with the
//                                composition handed to the background job
//                                as the canvas does (the snapshot and the
//                                start), then the frame where it lands (the
//                                state given back, the changed rectangle
//                                copied); "longest_ms" is the longest of
//                                these interface-thread parts over the run,
//                                the job's own time is "job_ms".
// "x_whole" is the time over Whole's, measured in the same run; DabBelow
// with automatic levels is the interface-thread cost before the job.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/os/font_database_fc.hpp"
#include "render/composite_job.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "photo_document.hpp"

namespace morv {
namespace {

constexpr uint32_t kWidth = 3000, kHeight = 2000;
constexpr size_t kBelow = 1, kAbove = 3;

Layer photo(uint64_t id) { return bench::photo_layer(id, kWidth, kHeight); }

Layer patch(uint64_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  Layer layer("Patch", id);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) layer.raster.set_pixel(x, y, colour);
  }
  return layer;
}

struct Fixture {
  Document doc;
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  CompositorCache cache;
  std::vector<uint32_t> staging;
  int step = 0;

  explicit Fixture(const Adjustment& adjustment) {
    engine.set_fonts(fonts.definitions());
    doc.size = {kWidth, kHeight};
    doc.layers.push_back(photo(1));
    doc.layers.push_back(patch(2, 200, 300, 2400, 1700, 0xa02060c0u));
    Layer adjust("Adjust", 3);
    adjust.adjustment = adjustment;
    doc.layers.push_back(std::move(adjust));
    doc.layers.push_back(patch(4, 800, 100, 2900, 1200, 0x8040c020u));
    Layer top = patch(5, 0, 1000, 3000, 2000, 0xffd0e0f0u);
    top.blend = BlendMode::Multiply;
    doc.layers.push_back(std::move(top));
    compose();
  }

  TextContext text() { return {engine, fonts}; }

  // Composes and copies the changed rectangle as the canvas's upload does;
  // returns its bytes.
  size_t compose() {
    return upload(*compose_document(cache, text(), doc, std::nullopt, std::nullopt));
  }

  size_t upload(const CompositeImage& image_result) {
    const CompositeImage* image = &image_result;
    const PixelRect r = image->changed;
    staging.resize(size_t(r.width()) * size_t(r.height()));
    for (int32_t y = r.y0; y < r.y1; ++y) {
      std::memcpy(staging.data() + size_t(y - r.y0) * size_t(r.width()),
                  image->pixels().data() + size_t(y) * kWidth + size_t(r.x0),
                  size_t(r.width()) * 4);
    }
    benchmark::DoNotOptimize(staging.data());
    return staging.size() * 4;
  }

  // A 21 × 21 round dab on the layer, a little further at each call.
  void dab(size_t layer) {
    const int32_t cx = 1000 + (step % 40) * 23, cy = 900 + (step % 7) * 9;
    ++step;
    Raster& raster = doc.layers[layer].raster;
    for (int32_t y = -10; y <= 10; ++y) {
      for (int32_t x = -10; x <= 10; ++x) {
        if (x * x + y * y <= 100) raster.blend_pixel(cx + x, cy + y, 0xff2040c0u, 0.5f);
      }
    }
  }

  // The whole page again from the warm layer images, adjustment included.
  void whole() {
    cache.last = {};
    cache.spatial = {};
    compose();
  }
};

template <class F>
double milliseconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

Fixture& fixture(int kind) {
  static Fixture gaussian(Adjustment::GaussianBlur{10});
  static Fixture denoise(Adjustment::Denoise{0.5f});
  static Fixture motion(Adjustment::MotionBlur{20, 20});
  static Fixture levels(Adjustment::Preset{AdjustmentPreset::AutoLevels});
  Fixture* all[] = {&gaussian, &denoise, &motion, &levels};
  return *all[kind];
}

void set_label(benchmark::State& state) {
  const char* labels[] = {"gaussian r=10", "denoise 0.5", "motion d=20", "auto levels"};
  state.SetLabel(labels[state.range(0)]);
}

// The best of three whole recompositions, the reference of the dabs.
double whole_ms(Fixture& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) best = std::min(best, milliseconds([&] { f.whole(); }));
  return best;
}

void dab_bench(benchmark::State& state, size_t layer) {
  Fixture& f = fixture(int(state.range(0)));
  set_label(state);
  const double reference = whole_ms(f);
  f.compose();
  double total = 0;
  int64_t runs = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    total += milliseconds([&] {
      f.dab(layer);
      bytes = f.compose();
    });
    ++runs;
  }
  const double ms = total / double(std::max<int64_t>(runs, 1));
  state.counters["ms"] = ms;
  state.counters["x_whole"] = ms / reference;
  state.counters["whole_ms"] = reference;
  state.counters["upload_KiB"] = double(bytes) / 1024.0;
}

void BM_SpatialAdjustment_DabBelow(benchmark::State& state) { dab_bench(state, kBelow); }
BENCHMARK(BM_SpatialAdjustment_DabBelow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

void BM_SpatialAdjustment_DabAbove(benchmark::State& state) { dab_bench(state, kAbove); }
BENCHMARK(BM_SpatialAdjustment_DabAbove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SpatialAdjustment_BackgroundDab(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  set_label(state);
  const double reference = whole_ms(f);
  f.compose();
  CompositeJob job;
  double longest = 0, job_total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    longest = std::max(longest, milliseconds([&] {
                         f.dab(kBelow);
                         job.start(f.doc, f.cache, uint64_t(runs));
                       }));
    std::optional<CompositeJob::Result> done;
    job_total += milliseconds([&] { done = job.finish(); });
    longest = std::max(longest, milliseconds([&] {
                         restore_compose_state(f.cache, std::move(done->state));
                         f.upload(*done->image);
                       }));
    ++runs;
  }
  state.counters["longest_ms"] = longest;
  state.counters["x_whole"] = longest / reference;
  state.counters["whole_ms"] = reference;
  state.counters["job_ms"] = job_total / double(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_SpatialAdjustment_BackgroundDab)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

void BM_SpatialAdjustment_Whole(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  set_label(state);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    total += milliseconds([&] { f.whole(); });
    ++runs;
  }
  state.counters["ms"] = total / double(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_SpatialAdjustment_Whole)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SpatialAdjustment_Fresh(benchmark::State& state) {
  Fixture& f = fixture(int(state.range(0)));
  set_label(state);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    CompositorCache cache;
    total += milliseconds([&] {
      benchmark::DoNotOptimize(
          compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt));
    });
    ++runs;
  }
  state.counters["ms"] = total / double(std::max<int64_t>(runs, 1));
}
BENCHMARK(BM_SpatialAdjustment_Fresh)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace morv
