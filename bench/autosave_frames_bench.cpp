// The editor's own frame (App::update in a headless toolkit context, the
// canvas composed into a recording texture store) while the Pixel brush
// draws strokes on the ten-photo-layer 4096² document, through autosaves:
//   Autosave/EditorFrames
//     "idle_mean_ms" / "idle_worst_ms" — the frames of drawing before any
//                     autosave, in the same run: the reference;
//     "start_ms"    — the frame that starts an autosave (the snapshot);
//     "during_mean_ms" / "during_worst_ms" — the frames while its job runs;
//     "collect_ms"  — the frame that collects its outcome;
//     "release_worst_ms" — the longest frame that lets go of a share of the
//                     snapshot's tiles, "release_frames" how many there are;
//     "worst_frame_ms" — the longest of all the frames above but the idle ones;
//     "idle_fps" / "during_fps" — frames per second at a 60 Hz display (a
//                     frame lasts its time or 1/60 s, whichever is longer)
//                     without an autosave and while one runs, start and
//                     collection included;
//     "job_s"       — from the start of an autosave to its collection.
// Each "_ms" figure has a "_cpu_ms" twin: the interface thread's own
// processor time in those frames, which a machine busy with other work
// does not lengthen (the wall-clock figures then count its waits too).
// The first autosave encodes every layer; the ones after it only the layers
// drawn on since. Frames are paced at 60 Hz, as the window runs them, so the
// job shares the processors as it does in the editor. Every figure is the
// worst over the passes but the means and rates, which cover all frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <time.h>

#include "app/app.hpp"
#include "app/files/autosave.hpp"
#include "imgui.h"
#include "io/snapshot_writer.hpp"
#include "photo_document.hpp"
#include "support/headless_imgui.hpp"
#include "temp_home.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/env.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The calling thread's processor time: what a frame's own work costs,
// whatever else the machine runs beside it.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct FrameTime {
  double wall_ms = 0;
  double cpu_ms = 0;
};

// Frames of one kind: their count, their worst, and their time at 60 Hz.
struct Frames {
  size_t count = 0;
  double total_ms = 0;
  double worst_ms = 0;
  double total_cpu_ms = 0;
  double worst_cpu_ms = 0;
  double paced_ms = 0;
  void add(FrameTime t) {
    count += 1;
    total_ms += t.wall_ms;
    worst_ms = std::max(worst_ms, t.wall_ms);
    total_cpu_ms += t.cpu_ms;
    worst_cpu_ms = std::max(worst_cpu_ms, t.cpu_ms);
    paced_ms += std::max(t.wall_ms, kFrameMs);
  }
  double mean_cpu() const { return count ? total_cpu_ms / double(count) : 0.0; }
  double mean() const { return count ? total_ms / double(count) : 0.0; }
  double fps() const { return paced_ms > 0 ? 1000.0 * double(count) / paced_ms : 0.0; }
};

class Editor {
 public:
  explicit Editor(const std::string& home) {
    env_.set("HOME", home);
    clock_.monotonic = 1000.0;
    app.env = &env_;
    app.clock = &clock_;
    app.autosave_clock = clock_.monotonic;
    app.textures = std::make_shared<FakeTextureStore>();
    app.document = bench::photo_document();
    app.tool = Tool::PixelBrush;
    app.brush_width = 20.0f;
  }

  // One frame of the stroke pattern: held and moving for 20 frames, then
  // released, each stroke on a new row; gives the frame's time.
  FrameTime frame() {
    const uint32_t in_stroke = n_ % 21;
    const uint32_t stroke = n_ / 21;
    const bool down = in_stroke < 20;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(550.0f + 12.0f * float(in_stroke), 300.0f + float(stroke % 40) * 8.0f);
    io.MouseDown[0] = down;
    FrameInput input;
    input.pointer_down[0] = down;
    input.time = input.last_input_time = double(n_) / 60.0;
    ++n_;
    const double cpu0 = thread_cpu_ms();
    const auto t0 = Clock::now();
    ImGui::NewFrame();
    app.update(input);
    ImGui::Render();
    const double ms = ms_since(t0);
    const double cpu = thread_cpu_ms() - cpu0;
    // The window's pace: the display takes a frame every 1/60 s.
    if (ms < kFrameMs) {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs - ms));
    }
    return {ms, cpu};
  }
  // The next frame's autosave step finds the interval passed.
  void autosave_due() { clock_.monotonic += kAutosaveIntervalSeconds; }

  testing::HeadlessImGui toolkit{1400.0f, 900.0f};
  App app;

 private:
  FakeEnv env_;
  FakeClock clock_;
  uint32_t n_ = 0;
};

void Autosave_EditorFrames(benchmark::State& state) {
  bench::TempHome home("morv_autosave_frames");
  if (home.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  constexpr int kPasses = 3;
  Frames idle, start, during, collect, release, all;
  double job_s = 0;
  bool autosaved = true;
  for (auto _ : state) {
    Editor editor(home.path);
    SnapshotWriter& writer = *editor.app.background_saves.writer;
    // The first composition and upload, then a stroke: not counted.
    for (int i = 0; i < 30; ++i) editor.frame();
    for (int i = 0; i < 120; ++i) idle.add(editor.frame());
    for (int pass = 0; pass < kPasses; ++pass) {
      editor.autosave_due();
      const FrameTime started = editor.frame();
      start.add(started);
      all.add(started);
      if (!writer.busy()) {
        autosaved = false;
        break;
      }
      const auto t0 = Clock::now();
      while (true) {
        const FrameTime t = editor.frame();
        all.add(t);
        if (!writer.busy()) {
          collect.add(t);
          break;
        }
        during.add(t);
      }
      job_s = std::max(job_s, ms_since(t0) / 1000.0);
      while (writer.releasing()) {
        const FrameTime t = editor.frame();
        release.add(t);
        all.add(t);
      }
      // Strokes on a few layers before the next pass.
      for (int i = 0; i < 60; ++i) editor.frame();
    }
    if (editor.app.last_autosaved_revision == 0) autosaved = false;
  }
  const auto both = [&](const std::string& name, const Frames& frames) {
    state.counters[name + "_ms"] = frames.worst_ms;
    state.counters[name + "_cpu_ms"] = frames.worst_cpu_ms;
  };
  state.counters["idle_mean_ms"] = idle.mean();
  state.counters["idle_mean_cpu_ms"] = idle.mean_cpu();
  both("idle_worst", idle);
  both("start", start);
  state.counters["during_mean_ms"] = during.mean();
  state.counters["during_mean_cpu_ms"] = during.mean_cpu();
  both("during_worst", during);
  both("collect", collect);
  both("release_worst", release);
  state.counters["release_frames"] = double(release.count);
  both("worst_frame", all);
  state.counters["idle_fps"] = idle.fps();
  state.counters["during_fps"] = all.fps();
  state.counters["job_s"] = job_s;
  state.counters["cores"] = std::thread::hardware_concurrency();
  if (!autosaved) state.SkipWithError("nothing was autosaved");
}
BENCHMARK(Autosave_EditorFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace morv
