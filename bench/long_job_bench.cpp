// A filter of the Filters menu on a 4096 × 4096 picture, run as a long job:
// the interface thread's longest frame while it runs (the command itself,
// then a loop of frame polls, the last of which records the edit) as the
// counter longest_frame_ms, against the filter's own run time on one thread
// in the same run (the Direct rows) and the job's time from the command to
// the edit (job_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/app.hpp"
#include "app/commands/elements/filter_commands.hpp"
#include "app/long_job.hpp"
#include "io/embedded_pixels.hpp"
#include "tools/filters.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Soft gradients with fine noise, opaque: every filter has work everywhere.
const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> out(size_t{kSide} * kSide * 4);
    uint32_t noise = 12345;
    for (size_t i = 0; i < out.size(); i += 4) {
      noise = noise * 1664525u + 1013904223u;
      const float x = float(i / 4 % kSide) / kSide, y = float(i / 4 / kSide) / kSide;
      const float n = float(noise >> 27) - 16.0f;
      out[i] = uint8_t(std::clamp(60 + 150 * x + n, 0.0f, 255.0f));
      out[i + 1] = uint8_t(std::clamp(200 - 120 * y + 40 * std::sin(x * 20) + n, 0.0f, 255.0f));
      out[i + 2] = uint8_t(std::clamp(90 + 80 * x * y + n, 0.0f, 255.0f));
      out[i + 3] = 255;
    }
    return out;
  }();
  return px;
}

void FilterDirect(benchmark::State& state, AdjustmentPreset preset) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes = photo();
    apply_adjustment_preset(preset, bytes, kSide, kSide);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void FilterJobFrames(benchmark::State& state, AdjustmentPreset preset) {
  double longest = 0.0, job = 0.0;
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    ImageItem item{.id = 1, .size = {float(kSide), float(kSide)}};
    item.pixels = make_pixels(kSide, kSide, photo());
    app.document.layers[0].images.push_back(item);
    app.selection.insert(1);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    apply_filter_to_selected_images(app, preset);
    longest = std::max(longest, ms_since(start));
    while (long_job_running(app)) {
      // About a frame's pace; what counts is how long each poll holds the thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      const Clock::time_point frame = Clock::now();
      poll_long_job(app);
      longest = std::max(longest, ms_since(frame));
      ++frames;
    }
    job = std::max(job, ms_since(start));
    if (app.history.undo_list.size() != 1) state.SkipWithError("the filter recorded no edit");
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["job_ms"] = job;
  state.counters["frames"] = double(frames);
}

#define FILTER_ROWS(preset)                                                            \
  BENCHMARK_CAPTURE(FilterDirect, preset, AdjustmentPreset::preset)                    \
      ->Unit(benchmark::kMillisecond)                                                  \
      ->Iterations(1);                                                                 \
  BENCHMARK_CAPTURE(FilterJobFrames, preset, AdjustmentPreset::preset)                 \
      ->Unit(benchmark::kMillisecond)                                                  \
      ->Iterations(1)                                                                  \
      ->UseRealTime()

FILTER_ROWS(Brighter);
FILTER_ROWS(Blur);
FILTER_ROWS(Sharpen);
FILTER_ROWS(Canny);
FILTER_ROWS(Watercolor);
FILTER_ROWS(OilPainting);

}  // namespace
}  // namespace morv
