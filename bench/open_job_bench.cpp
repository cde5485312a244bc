// Opening the ten-photo-layer 4096² project (bench/photo_document.hpp, saved
// to a temporary project first) as a background job: the interface thread's
// longest frame from the command to the document installed (the command
// itself, then frame polls, the last of which installs the document) as
// longest_frame_ms, against the open's total time on the interface thread in
// the same run (the Direct row, the earlier code path) and the job's own
// time from the command to the document in place (job_ms). The progress the
// status line would show is sampled on every frame: percent_max must reach
// 100, percent_steps counts the different values seen, percent_at_half_time
// is the one shown halfway through the job (50 when it moves evenly).
// OpenFloor is the reference for job_ms: the pictures decoded on all cores
// from texts in memory, and a memcpy of the file's bytes.
//
// OpenMemory: the process's resident bytes beyond what it held before the
// open (in MB, and as a multiple of the raw layer pixels, raw_mb), after the
// open, after the canvas's first composition, and at the peak of the autosave
// that follows (the resident high-water mark, reset before it starts);
// live_*_mb are the heap's bytes in use at the same moments; compositor_mb
// the images the compositor cache keeps. Run it on its own
// (--benchmark_filter=OpenMemory): what earlier rows freed but the heap kept
// would count otherwise.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/project_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "io/embedded_pixels.hpp"
#include "format/document_json.hpp"
#include "io/project_file.hpp"
#include "jobs/parallel.hpp"
#include "platform/os/file_io.hpp"
#include "photo_document.hpp"
#include "platform/os/env.hpp"
#include "platform/os/slot_blocks.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The saved project, in a temporary folder removed at exit; also the HOME of
// the open's recent list, so that no real settings file is touched.
struct SavedProject {
  std::string folder;
  std::string path;
  FakeEnv env;
  SavedProject() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morv_open_job_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    env.set("HOME", folder);
    Document document = bench::photo_document();
    if (!encode_document_pixels(document)) return;
    path = folder + "/photos.json";
    if (!write_project_file(path, document)) path.clear();
  }
  ~SavedProject() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const SavedProject& saved_project() {
  static const SavedProject saved;
  return saved;
}

// A document as heavy as the one being replaced in real use: the open also
// frees it.
void load_previous(App& app) {
  app.document = bench::photo_document();
  app.env = &saved_project().env;
}

void OpenDirect(benchmark::State& state) {
  const SavedProject& saved = saved_project();
  if (saved.path.empty()) {
    state.SkipWithError("the project could not be written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    load_previous(app);
    state.ResumeTiming();
    Result<Document> document = open_project(saved.path);
    if (!document) {
      state.SkipWithError("the project did not open");
      return;
    }
    const InstallReport report = install_document(app, std::move(*document));
    benchmark::DoNotOptimize(report);
  }
}

void OpenJobFrames(benchmark::State& state) {
  const SavedProject& saved = saved_project();
  if (saved.path.empty()) {
    state.SkipWithError("the project could not be written");
    return;
  }
  double longest = 0.0, job = 0.0, install = 0.0, at_half = 0.0;
  uint32_t percent_max = 0;
  std::set<uint32_t> percents;
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    load_previous(app);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    open_project_at(app, saved.path);
    longest = std::max(longest, ms_since(start));
    std::vector<std::pair<double, uint32_t>> shown;
    while (long_job_running(app)) {
      // About a frame's pace; what counts is how long each poll holds the thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      if (auto line = long_job_progress_line(app)) {
        percent_max = std::max(percent_max, line->percent);
        percents.insert(line->percent);
        shown.emplace_back(ms_since(start), line->percent);
      }
      const Clock::time_point frame = Clock::now();
      poll_long_job(app);
      const double took = ms_since(frame);
      longest = std::max(longest, took);
      if (!long_job_running(app)) install = took;
      ++frames;
    }
    const double took = ms_since(start);
    job = std::max(job, took);
    for (const auto& [when, percent] : shown) {
      if (when <= took / 2) at_half = percent;
    }
    if (app.document.layers.size() != 10 || app.document_path != saved.path) {
      state.SkipWithError("the project was not installed");
    }
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["install_frame_ms"] = install;
  state.counters["job_ms"] = job;
  state.counters["frames"] = double(frames);
  state.counters["percent_max"] = percent_max;
  state.counters["percent_steps"] = double(percents.size());
  state.counters["percent_at_half_time"] = at_half;
}

// The reference of the open job in the same run: what no open can go under
// on this machine now, the ten pictures decoded from texts already in
// memory on all cores (decode_all_cores_ms) and the file's bytes copied
// (memcpy_ms).
void OpenFloor(benchmark::State& state) {
  const SavedProject& saved = saved_project();
  Result<std::string> bytes = read_whole_file(saved.path);
  Result<Document> document = bytes ? read_document_json(*bytes) : Result<Document>(Error{"?"});
  if (!document) {
    state.SkipWithError("the project could not be read");
    return;
  }
  std::string copy(bytes->size(), '\0');
  double decode = 1e30, copied = 1e30;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::memcpy(copy.data(), bytes->data(), bytes->size());
    benchmark::ClobberMemory();
    copied = std::min(copied, ms_since(t0));
    std::vector<Raster> rasters(document->layers.size());
    t0 = Clock::now();
    parallel_each(rasters.size(), [&](size_t i) {
      const Layer& layer = document->layers[i];
      if (auto raster = raster_from_png_base64(layer.raster_png, layer.raster_origin)) {
        rasters[i] = std::move(*raster);
      }
    });
    decode = std::min(decode, ms_since(t0));
  }
  state.counters["decode_all_cores_ms"] = decode;
  state.counters["memcpy_ms"] = copied;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when unknown.
double status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) * 1024.0;
  }
  return 0.0;
}

// The allocator's bytes in use and the blocks decoded tiles are cut from.
double live_heap_bytes() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks) + double(info.hblkhd) + double(slot_block_bytes());
}

// The resident high-water mark starts again from the current size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double compositor_bytes(const CompositorCache& cache) {
  double bytes = 0;
  for (const auto& [id, entry] : cache.layer_images) bytes += double(entry.image.pixels.size()) * 4;
  if (cache.last.image) bytes += double(cache.last.image->pixels.size()) * 4;
  for (const auto& level : cache.spatial.levels) bytes += double(level.image.pixels.size()) * 4;
  return bytes;
}

void OpenMemory(benchmark::State& state) {
  const SavedProject& saved = saved_project();
  if (saved.path.empty()) {
    state.SkipWithError("the project could not be written");
    return;
  }
  constexpr double kMB = 1024.0 * 1024.0;
  const double raw = 10.0 * 4096 * 4096 * 4;
  for (auto _ : state) {
    malloc_trim(0);
    const double rss0 = status_bytes("VmRSS"), live0 = live_heap_bytes();
    App app;
    app.env = &saved.env;
    Result<Document> document = open_project(saved.path);
    if (!document) {
      state.SkipWithError("the project did not open");
      return;
    }
    benchmark::DoNotOptimize(install_document(app, std::move(*document)));
    const double open_rss = status_bytes("VmRSS") - rss0, open_live = live_heap_bytes() - live0;
    compose_document(app.compositor_cache, document_text(app), app.document, std::nullopt,
                     std::nullopt);
    const double composed_rss = status_bytes("VmRSS") - rss0;
    const double composed_live = live_heap_bytes() - live0;
    reset_peak();
    start_background_save(app, BackgroundSaves::Kind::Autosave, {});
    finish_background_save(app);
    const double peak_rss = status_bytes("VmHWM") - rss0;
    if (app.background_saves.autosave_failure_shown) {
      state.SkipWithError("the autosave failed");
    }
    state.counters["raw_mb"] = raw / kMB;
    state.counters["open_mb"] = open_rss / kMB;
    state.counters["open_x_raw"] = open_rss / raw;
    state.counters["live_open_mb"] = open_live / kMB;
    state.counters["composed_mb"] = composed_rss / kMB;
    state.counters["composed_x_raw"] = composed_rss / raw;
    state.counters["live_composed_mb"] = composed_live / kMB;
    state.counters["compositor_mb"] = compositor_bytes(app.compositor_cache) / kMB;
    state.counters["autosave_peak_mb"] = peak_rss / kMB;
    state.counters["autosave_peak_x_raw"] = peak_rss / raw;
  }
}

BENCHMARK(OpenMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(OpenDirect)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(OpenJobFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(OpenFloor)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace morv
