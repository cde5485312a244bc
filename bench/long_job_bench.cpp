// A filter of the Filters menu on a 4096 × 4096 picture, run as a long job:
// the interface thread's longest frame while it runs (the command itself,
// then a loop of frame polls, the last of which records the edit) as the
// counter longest_frame_ms, against the filter's own run time on one thread
// in the same run (the Direct rows) and the job's time from the command to
// the edit (job_ms).
//
// The other long commands likewise (the Command rows), on a 4096² document
// of three photo layers or a 4096² picture: the Direct row runs the command
// and waits for its job on the interface thread, as the command ran before;
// the Frames row polls it at a frame's pace and reports the longest frame,
// the highest progress the status line showed (progress_pct) and job_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/image_menu_commands.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/gestures/image_crop_retouch.hpp"
#include "app/jobs/long_job.hpp"
#include "io/embedded_pixels.hpp"
#include "photo_document.hpp"
#include "editing/filters.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::vector<uint8_t>& photo() { return bench::photo_pixels(); }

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

// The commands' documents: three opaque photo layers (the upper two at half
// opacity, so merging blends every pixel), or one 4096² picture selected on
// a page of its size (its upper half for the upscale, whose double of the
// whole picture passes the largest picture allowed).
enum class CommandInput : uint8_t { Layers, Picture, HalfPicture };

void set_up(App& app, CommandInput input) {
  Document doc;
  doc.size = {kSide, kSide};
  if (input == CommandInput::Layers) {
    for (uint64_t i = 1; i <= 3; ++i) {
      doc.layers.push_back(bench::photo_layer(i, kSide, kSide));
      if (i > 1) doc.layers.back().opacity = 0.5f;
    }
    doc.active_layer = 2;
  } else {
    doc.layers.emplace_back("Photo", 1);
    const uint32_t rows = input == CommandInput::HalfPicture ? kSide / 2 : kSide;
    ImageItem item{.id = 1, .size = {float(kSide), float(rows)}};
    item.pixels = make_pixels(
        kSide, rows, std::vector<uint8_t>(photo().begin(), photo().begin() + size_t{kSide} * rows * 4));
    doc.layers[0].images.push_back(item);
  }
  doc.next_layer_id = 10;
  app.document = std::move(doc);
  app.selection.clear();
  if (input != CommandInput::Layers) app.selection.insert(1);
}

struct LongCommand {
  CommandInput input;
  void (*run)(App&);
};

void CommandDirect(benchmark::State& state, LongCommand command) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    set_up(app, command.input);
    state.ResumeTiming();
    command.run(app);
    finish_long_job(app);
    if (app.history.undo_list.size() != 1) state.SkipWithError("the command recorded no edit");
  }
}

void CommandJobFrames(benchmark::State& state, LongCommand command) {
  double longest = 0.0, job = 0.0;
  uint32_t percent = 0;
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    set_up(app, command.input);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    command.run(app);
    longest = std::max(longest, ms_since(start));
    while (long_job_running(app)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      // What the status line shows in this frame, before the frame's poll
      // takes a finished job away.
      if (const auto line = long_job_progress_line(app)) percent = std::max(percent, line->percent);
      const Clock::time_point frame = Clock::now();
      poll_long_job(app);
      longest = std::max(longest, ms_since(frame));
      ++frames;
    }
    job = std::max(job, ms_since(start));
    if (app.history.undo_list.size() != 1) state.SkipWithError("the command recorded no edit");
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["job_ms"] = job;
  state.counters["progress_pct"] = double(percent);
  state.counters["frames"] = double(frames);
}

#define COMMAND_ROWS(name, input, ...)                                                  \
  BENCHMARK_CAPTURE(CommandDirect, name, LongCommand{CommandInput::input, __VA_ARGS__}) \
      ->Unit(benchmark::kMillisecond)                                                   \
      ->Iterations(1)                                                                   \
      ->UseRealTime();                                                                  \
  BENCHMARK_CAPTURE(CommandJobFrames, name, LongCommand{CommandInput::input, __VA_ARGS__}) \
      ->Unit(benchmark::kMillisecond)                                                   \
      ->Iterations(1)                                                                   \
      ->UseRealTime()

COMMAND_ROWS(ResizeImageDouble, Layers, [](App& app) { resize_image(app, 2 * kSide, 2 * kSide); });
COMMAND_ROWS(CanvasSize, Layers, [](App& app) { resize_canvas(app, kSide + 100, kSide + 60, 1, 1); });
COMMAND_ROWS(Trim, Layers, [](App& app) {
  app.document.size = {kSide + 300, kSide + 200};
  trim_empty_borders(app);
});
COMMAND_ROWS(Flatten, Layers, [](App& app) { flatten_layers(app); });
COMMAND_ROWS(MergeDown, Layers, [](App& app) { merge_layer_down(app); });
COMMAND_ROWS(Upscale2x, HalfPicture, [](App& app) { upscale_selected_images(app, 2); });
COMMAND_ROWS(Perspective, Picture, [](App& app) {
  app.perspective_corners = {Vec2{0.1f, 0.0f}, Vec2{-0.1f, 0.05f}, Vec2{0.0f, 0.0f},
                             Vec2{0.05f, -0.1f}};
  apply_perspective(app);
});
COMMAND_ROWS(FlipHorizontal, Layers, [](App& app) { flip_document(app, true); });
// Two pictures of the page selected: the picture and a smaller one sharing
// its pixels.
COMMAND_ROWS(MergeToImage, Picture, [](App& app) {
  ImageItem second = app.document.layers[0].images[0];
  second.id = 2;
  second.size = {float(kSide / 2), float(kSide / 2)};
  app.document.layers[0].images.push_back(second);
  app.selection.insert(2);
  merge_selection_to_image(app);
});
COMMAND_ROWS(RemoveObject2000x1500, Picture, [](App& app) {
  app.retouch_mode = RetouchMode::ObjectRemoval;
  app.gesture.retouch_rect = PointSpan{Vec2{1000, 1200}, Vec2{3000, 2700}};
  apply_retouch_rect(app);
});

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
