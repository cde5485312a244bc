// The interface thread's share of an autosave of the ten-photo-layer 4096²
// document, as the editor's frame runs it (autosave_recovery_file, which
// collects a finished job and starts the next one), in a temporary home:
//   Autosave/InterfaceSide
//     "start_ms"    — the frame that starts the job (snapshot and hand-over),
//     "collect_ms"  — the frame that collects its outcome,
//     "poll_ms"     — the longest of the frames that found it still running,
//     "job_ms"      — from the start to the outcome collected,
//     "again_*"     — the same after a dab on one layer (one layer encoded),
//     "dab_frame_ms"— the longest frame of drawing (a dab and the canvas's
//                     composition) while the job runs, and
//     "idle_dab_frame_ms" — the same frame of drawing with no job running,
//     "release_ms"  — the longest of the frames after the collection that
//                     let go of the snapshot's shares of the tiles,
//     "worst_frame_ms" — the longest whole frame (drawing, then the
//                     autosave step) over all the passes, and
//     "passes"      — how many autosaves that covers (the first, then
//                     several of a few layers drawn on, drawing all along),
//     "old_collect_ms" — the earlier collecting frame: a snapshot holding
//                     its encoded texts destroyed on the calling thread, and
//     "memcpy_ms"   — the reference: a memcpy of the layers' pixel bytes.
// Every figure is the best of its rounds but the longest frames, which are
// the worst of them; "cores" is the machine's count.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/files/autosave.hpp"
#include "app/files/background_saves.hpp"
#include "app/frame_stages.hpp"
#include "io/pixel_encode_cache.hpp"
#include "io/snapshot_writer.hpp"
#include "photo_document.hpp"
#include "temp_home.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/env.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Pass {
  double start_ms = 0;
  double collect_ms = 0;
  double poll_ms = 0;
  double job_ms = 0;
  double dab_frame_ms = 0;
  double release_ms = 0;
  double worst_frame_ms = 0;
};

// A dab: one pixel of one layer changed, a step of the history.
void dab(App& app, uint32_t n) {
  Layer& layer = app.document.layers[n % app.document.layers.size()];
  layer.raster.set_pixel(100 + n % 1000, 100, 0xff0000ffu + (n & 0xff));
  app.history.revision += 1;
}

// A frame of drawing: a dab and the canvas's composition.
double drawing_frame(App& app, uint32_t& dabs) {
  const auto t0 = Clock::now();
  dab(app, dabs++);
  benchmark::DoNotOptimize(compose_document(app.compositor_cache, document_text(app),
                                            app.document, std::nullopt, std::nullopt));
  return ms_since(t0);
}

// One autosave from its start to its collection, drawing while it runs.
Pass autosave_pass(App& app, FakeClock& clock, uint32_t& dabs) {
  Pass pass;
  dab(app, dabs++);
  clock.monotonic += kAutosaveIntervalSeconds;
  auto t0 = Clock::now();
  autosave_recovery_file(app);
  pass.start_ms = ms_since(t0);
  pass.worst_frame_ms = pass.start_ms;
  const auto started = t0;
  while (true) {
    // A frame of drawing, then the frame's autosave step.
    const double drawing = drawing_frame(app, dabs);
    pass.dab_frame_ms = std::max(pass.dab_frame_ms, drawing);
    const bool was_busy = app.background_saves.writer->busy();
    t0 = Clock::now();
    autosave_recovery_file(app);
    const double step = ms_since(t0);
    pass.worst_frame_ms = std::max(pass.worst_frame_ms, drawing + step);
    if (!was_busy || !app.background_saves.writer->busy()) {
      pass.collect_ms = step;
      break;
    }
    pass.poll_ms = std::max(pass.poll_ms, step);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  pass.job_ms = ms_since(started);
  while (app.background_saves.writer->releasing()) {
    const double drawing = drawing_frame(app, dabs);
    t0 = Clock::now();
    autosave_recovery_file(app);
    const double step = ms_since(t0);
    pass.release_ms = std::max(pass.release_ms, step);
    pass.worst_frame_ms = std::max(pass.worst_frame_ms, drawing + step);
  }
  return pass;
}

void Autosave_InterfaceSide(benchmark::State& state) {
  bench::TempHome home("morv_autosave");
  if (home.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  FakeEnv env;
  env.set("HOME", home.path);
  FakeClock clock;
  clock.monotonic = 1000.0;
  App app;
  app.env = &env;
  app.clock = &clock;
  app.autosave_clock = clock.monotonic;
  app.document = bench::photo_document();
  uint32_t dabs = 0;
  // The canvas's composite is there already, as in the editor.
  compose_document(app.compositor_cache, document_text(app), app.document, std::nullopt,
                   std::nullopt);

  size_t tiles = 0;
  for (const Layer& layer : app.document.layers) tiles += layer.raster.tiles().size();
  std::vector<uint8_t> into(tiles * kTileBytes);

  Pass first{1e30, 0, 0, 1e30, 0, 0, 0}, again{1e30, 0, 0, 1e30, 0, 0, 0};
  double copy = 1e30, idle_frame = 0, old_collect = 1e30, worst_frame = 0;
  constexpr int kLaterPasses = 4;
  int passes = 0;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      const auto t0 = Clock::now();
      dab(app, dabs++);
      benchmark::DoNotOptimize(compose_document(app.compositor_cache, document_text(app),
                                                app.document, std::nullopt, std::nullopt));
      idle_frame = std::max(idle_frame, ms_since(t0));
    }
    // Every layer encoded, then one.
    app.background_saves.writer = std::make_unique<SnapshotWriter>();
    const auto worst = [](Pass& into, const Pass& p) {
      into = {std::min(into.start_ms, p.start_ms), std::max(into.collect_ms, p.collect_ms),
              std::max(into.poll_ms, p.poll_ms),   std::min(into.job_ms, p.job_ms),
              std::max(into.dab_frame_ms, p.dab_frame_ms), std::max(into.release_ms, p.release_ms),
              std::max(into.worst_frame_ms, p.worst_frame_ms)};
    };
    worst(first, autosave_pass(app, clock, dabs));
    for (int i = 0; i < kLaterPasses; ++i) worst(again, autosave_pass(app, clock, dabs));
    passes += 1 + kLaterPasses;
    worst_frame = std::max({worst_frame, first.worst_frame_ms, again.worst_frame_ms});
    const auto t0 = Clock::now();
    uint8_t* to = into.data();
    for (const Layer& layer : app.document.layers) {
      for (const auto& entry : layer.raster.tiles()) {
        std::memcpy(to, entry.second->bytes.data(), kTileBytes);
        to += kTileBytes;
      }
    }
    benchmark::ClobberMemory();
    copy = std::min(copy, ms_since(t0));

    {
      EncodedPixelCache cache;
      auto snapshot = std::make_unique<Document>(app.document);
      (void)encode_document_pixels_cached(*snapshot, cache);
      const auto t1 = Clock::now();
      snapshot.reset();
      old_collect = std::min(old_collect, ms_since(t1));
    }
  }
  state.counters["start_ms"] = first.start_ms;
  state.counters["collect_ms"] = first.collect_ms;
  state.counters["poll_ms"] = first.poll_ms;
  state.counters["job_ms"] = first.job_ms;
  state.counters["dab_frame_ms"] = first.dab_frame_ms;
  state.counters["again_start_ms"] = again.start_ms;
  state.counters["again_collect_ms"] = again.collect_ms;
  state.counters["again_poll_ms"] = again.poll_ms;
  state.counters["again_job_ms"] = again.job_ms;
  state.counters["again_dab_frame_ms"] = again.dab_frame_ms;
  state.counters["release_ms"] = std::max(first.release_ms, again.release_ms);
  state.counters["worst_frame_ms"] = worst_frame;
  state.counters["passes"] = passes;
  state.counters["idle_dab_frame_ms"] = idle_frame;
  state.counters["old_collect_ms"] = old_collect;
  state.counters["memcpy_ms"] = copy;
  state.counters["cores"] = std::thread::hardware_concurrency();
  if (app.last_autosaved_revision == 0) state.SkipWithError("nothing was autosaved");
}
BENCHMARK(Autosave_InterfaceSide)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace morv
