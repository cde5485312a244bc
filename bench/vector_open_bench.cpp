// Opening a project of 1,200 strokes (40 points each, as the frame-measuring
// script makes it) as a background job: the job's time from the command to
// the document installed with its stroke meshes (job_ms), the interface
// thread's longest poll meanwhile and the frame that installs it, and the
// progress seen. The reference in the same run is what the job did before
// (read, prepare, compose the page) with the meshes built afterwards on the
// interface thread, in the canvas's first frame (first_frame_meshes_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/project_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "io/project_file.hpp"
#include "platform/os/env.hpp"
#include "render/ribbon.hpp"
#include "temp_home.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

Document stroke_document() {
  Document doc = make_blank_document(2000, 1500);
  // The fixed seed gives the same random sequence each time the document is built, so the strokes
  // do not vary between runs that use the same standard library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x0(0.0f, 2000.0f), y0(0.0f, 1500.0f), step(-20.0f, 20.0f);
  for (uint64_t id = 1; id <= 1200; ++id) {
    // The red channel keeps the low eight bits of the id, so it wraps: stroke 300 gets 300 - 256 =
    // 44. The z value is the full id and stays distinct for every stroke.
    Stroke s{.id = id, .color = {static_cast<uint8_t>(id), 80, 160, 255}, .z = double(id)};
    Vec2 p{x0(rng), y0(rng)};
    for (int i = 0; i < 40; ++i) {
      s.points.push_back({p, 6.0f});
      // Nothing clamps the walk, so a stroke that starts near an edge may leave the page.
      p = p + Vec2{step(rng), step(rng)};
    }
    doc.layers[0].strokes.push_back(std::move(s));
  }
  return doc;
}

// Writes the project once into a temporary home. An empty path means that the home or the file
// could not be made, and both benchmarks test it before their loops.
struct SavedStrokes {
  bench::TempHome home{"morv_vector_open"};
  std::string path;
  FakeEnv env;
  SavedStrokes() {
    if (home.path.empty()) return;
    env.set("HOME", home.path);
    path = home.path + "/strokes.json";
    if (!write_project_file(path, stroke_document())) path.clear();
  }
};

// The static local is built on the first call, ahead of either timed loop, and both benchmarks
// then read the same file.
const SavedStrokes& saved() {
  static const SavedStrokes project;
  return project;
}

void VectorOpenJob(benchmark::State& state) {
  const SavedStrokes& project = saved();
  if (project.path.empty()) {
    state.SkipWithError("the project could not be written");
    return;
  }
  // The longest poll is kept over all iterations and the install time is that of the last one,
  // while the job time is summed and averaged at the end.
  double longest = 0.0, install = 0.0, job = 0.0, frames = 0.0;
  uint32_t percent_max = 0;
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    app.env = &project.env;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    open_project_at(app, project.path);
    // The command runs on the interface thread too, so its own duration counts as a candidate for
    // the longest frame.
    longest = std::max(longest, ms_since(start));
    while (long_job_running(app)) {
      // The sleep stands in for the gap between frames. A job that finishes just after a poll is
      // noticed at the next one, so job_ms can include about 4 ms of waiting.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      // Progress is read before the poll, because the poll may end the job.
      if (auto line = long_job_progress_line(app)) percent_max = std::max(percent_max, line->percent);
      const Clock::time_point frame = Clock::now();
      poll_long_job(app);
      const double took = ms_since(frame);
      longest = std::max(longest, took);
      // The poll after which no job is running is the one that finished it, so its time is the
      // install frame's.
      if (!long_job_running(app)) install = took;
      frames += 1.0;
    }
    job += ms_since(start);
    if (app.document.layers.empty() || app.document.layers[0].strokes.size() != 1200 ||
        app.stroke_mesh_cache.size() != 1200) {
      state.SkipWithError("the strokes were not installed with their meshes");
    }
  }
  state.counters["job_ms"] = job / double(state.iterations());
  state.counters["longest_frame_ms"] = longest;
  state.counters["install_frame_ms"] = install;
  state.counters["percent_max"] = percent_max;
}

void VectorOpenReference(benchmark::State& state) {
  const SavedStrokes& project = saved();
  if (project.path.empty()) {
    state.SkipWithError("the project could not be written");
    return;
  }
  double job = 0.0, meshes = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Result<Document> document = open_project(project.path);
    if (!document) {
      state.SkipWithError("the project did not open");
      return;
    }
    PreparedDocument prepared = prepare_document(std::move(*document));
    prepared.composed = compose_page_in_job(prepared.document);
    job += ms_since(start);
    const Clock::time_point frame = Clock::now();
    StrokeMeshCache cache;
    // Ids run from 1 to 1200 without repeats, so emplace drops no mesh.
    for (const Stroke& s : prepared.document.layers[0].strokes) cache.emplace(s.id, stroke_mesh(s));
    meshes += ms_since(frame);
    // Keeps the compiler from discarding meshes that nothing else reads.
    benchmark::DoNotOptimize(cache);
  }
  state.counters["job_ms"] = job / double(state.iterations());
  state.counters["first_frame_meshes_ms"] = meshes / double(state.iterations());
}

// Real time is needed because the background job works on another thread while this one sleeps,
// which this thread's processor time would miss.
BENCHMARK(VectorOpenReference)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(VectorOpenJob)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace morv
