// Reading the ten-photo-layer 4096² project, written once into a temporary
// folder, against a memcpy of the file's bytes in the same run:
//   ProjectRead/ParseAndDecode — one core: "parse_ms" (the JSON reader over
//     the bytes in memory), "base64_ms" (every picture's text to its PNG
//     bytes), "memcpy_ms" (the file's bytes into a buffer already touched),
//     and "GBps", the file's bytes over parse + base64;
//   ProjectRead/WholeOpen — the file read, parsed and installed as the editor
//     does it (pictures decoded in parallel), then the canvas's first
//     composite: "open_ms", "compose_ms", and the memory held: "heap_after_x"
//     after opening and composing, "heap_peak_x" while an autosave of the
//     opened document runs, each over the raw pixels (10 × 4096² × 4 bytes);
//     "rss_*_x" the same from the resident set; where the bytes after
//     opening go: "tiles_x" (the layers' tiles) and "layer_images_x"
//     (the compositor's images per layer).
// Every time is the best of its rounds; "cores" is the machine's count.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "format/document_json.hpp"
#include "io/base64.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "io/snapshot_writer.hpp"
#include "photo_document.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/slot_blocks.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr double kRawBytes = 10.0 * 4096 * 4096 * 4;

struct TempProject {
  std::string folder;
  std::string path;
  TempProject() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morv_project_read_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder = pattern;
    Document doc = bench::photo_document();
    if (!encode_document_pixels(doc)) return;
    if (write_project_file(folder + "/photos.json", doc)) path = folder + "/photos.json";
  }
  ~TempProject() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const TempProject& project() {
  static TempProject p;
  return p;
}

// Bytes the allocator hands out now (its own and mapped blocks), and the
// blocks the decoded tiles are cut from.
double heap_bytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd + slot_block_bytes());
}

double status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n + 1);
  }
  return 0;
}

// The peak resident set starts again from the current one.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ProjectRead_ParseAndDecode(benchmark::State& state) {
  if (project().path.empty()) {
    state.SkipWithError("could not write the project");
    return;
  }
  Result<std::string> bytes = read_whole_file(project().path);
  if (!bytes) {
    state.SkipWithError(bytes.error().c_str());
    return;
  }
  std::string copy(bytes->size(), '\0');
  double parse = 1e30, decode = 1e30, in_place = 1e30, copy_ms = 1e30;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::memcpy(copy.data(), bytes->data(), bytes->size());
    benchmark::ClobberMemory();
    copy_ms = std::min(copy_ms, ms_since(t0));

    t0 = Clock::now();
    Result<Document> doc = read_document_json(*bytes);
    parse = std::min(parse, ms_since(t0));
    if (!doc) {
      state.SkipWithError(doc.error().c_str());
      return;
    }
    t0 = Clock::now();
    for (const Layer& layer : doc->layers) {
      auto png = base64_decode(layer.raster_png);
      if (!png) {
        state.SkipWithError(png.error().c_str());
        return;
      }
      benchmark::DoNotOptimize(png->data());
    }
    decode = std::min(decode, ms_since(t0));
    // As the open does it: over the parsed text's own buffer.
    // The texts are freed after the timing, as the open frees them later.
    std::vector<std::string> texts(doc->layers.size());
    t0 = Clock::now();
    for (size_t i = 0; i < doc->layers.size(); ++i) {
      std::string& text = texts[i] = doc->layers[i].raster_png.take();
      auto png = base64_decode_in_place(text);
      if (!png) {
        state.SkipWithError(png.error().c_str());
        return;
      }
      benchmark::DoNotOptimize(text.data());
    }
    in_place = std::min(in_place, ms_since(t0));
  }
  state.counters["parse_ms"] = parse;
  state.counters["base64_ms"] = decode;
  state.counters["memcpy_ms"] = copy_ms;
  state.counters["GBps"] = static_cast<double>(bytes->size()) / 1e6 / (parse + decode);
  state.counters["base64_in_place_ms"] = in_place;
  state.counters["in_place_GBps"] = static_cast<double>(bytes->size()) / 1e6 / (parse + in_place);
  state.counters["MB"] = static_cast<double>(bytes->size()) / 1e6;
}
BENCHMARK(ProjectRead_ParseAndDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

void ProjectRead_WholeOpen(benchmark::State& state) {
  if (project().path.empty()) {
    state.SkipWithError("could not write the project");
    return;
  }
  malloc_trim(0);
  const double heap0 = heap_bytes();
  const double rss0 = status_kb("VmRSS:") * 1024;
  double open = 1e30, compose = 1e30, heap_after = 0, heap_peak = 0, rss_after = 0, rss_peak = 0;
  for (auto _ : state) {
    App app;
    reset_peak_rss();
    auto t0 = Clock::now();
    Result<Document> doc = open_project(project().path);
    if (!doc) {
      state.SkipWithError(doc.error().c_str());
      return;
    }
    const InstallReport report = install_document(app, std::move(*doc));
    open = std::min(open, ms_since(t0));
    if (!report.clean()) {
      state.SkipWithError("pixels left undecoded");
      return;
    }
    t0 = Clock::now();
    benchmark::DoNotOptimize(compose_document(app.compositor_cache, document_text(app),
                                              app.document, std::nullopt, std::nullopt));
    compose = std::min(compose, ms_since(t0));
    heap_after = std::max(heap_after, heap_bytes() - heap0);
    double tiles = 0, layers = 0;
    for (const Layer& layer : app.document.layers) tiles += double(layer.raster.tile_count());
    for (const auto& [id, entry] : app.compositor_cache.layer_images) {
      layers += double(entry.image.pixels.size()) * 4;
    }
    state.counters["tiles_x"] = tiles * kTileBytes / kRawBytes;
    state.counters["layer_images_x"] = layers / kRawBytes;
    rss_after = std::max(rss_after, status_kb("VmRSS:") * 1024 - rss0);

    // The autosave's peak: a snapshot encoded and written while the heap is
    // sampled.
    reset_peak_rss();
    std::atomic<bool> done{false};
    double sampled = 0;
    std::thread sampler([&] {
      while (!done.load()) {
        sampled = std::max(sampled, heap_bytes() - heap0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    SnapshotWriter writer;
    settle_pixel_generations(app.document);
    const std::string out = project().folder + "/autosave.json";
    writer.start(app.document, 1, [&](const Document& d) { return write_project_file(out, d); });
    (void)writer.finish();
    done = true;
    sampler.join();
    heap_peak = std::max(heap_peak, sampled);
    rss_peak = std::max(rss_peak, status_kb("VmHWM:") * 1024 - rss0);
  }
  state.counters["open_ms"] = open;
  state.counters["compose_ms"] = compose;
  state.counters["heap_after_x"] = heap_after / kRawBytes;
  state.counters["heap_peak_x"] = heap_peak / kRawBytes;
  state.counters["rss_after_x"] = rss_after / kRawBytes;
  state.counters["rss_peak_x"] = rss_peak / kRawBytes;
  state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(ProjectRead_WholeOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace morv
