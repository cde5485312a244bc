// What the interface thread spends, against the same work done the old way
// in the same run:
//   Background/AutosaveUiShare      — an autosave of ten 4096² photo-like
//     layers: the snapshot and the job's start on the interface thread
//     ("ui_ms"), the job itself ("job_ms", layers in parallel), and the old
//     way, encoding every layer on the calling thread ("old_ms"); then the
//     same after a dab on one layer ("again_job_ms", "encoded").
//   Background/OpenTenPhotoLayers   — installing the project written above
//     (layers decoded in parallel, "ms") against decoding them one after the
//     other ("old_ms"); "x_faster" is old over new.
//   Background/ThumbnailsAfterStroke — the layers panel's step after a stroke
//     on the 2000 × 1500 document of 1,000 strokes: the interface thread's
//     time in the frame that starts the job ("ui_start_ms") and in the one
//     that shows its pictures ("ui_show_ms"), the job ("job_ms"), and the
//     old way, a whole composite on that thread ("old_ms").
// Every figure is the best of its rounds; "cores" is the machine's count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/document_text.hpp"
#include "app/files/background_saves.hpp"
#include "format/document_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "io/snapshot_writer.hpp"
#include "photo_document.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct PhotoFixture {
  App app;
  std::string path = (std::filesystem::temp_directory_path() / "morv_bench_photos.json").string();
  PhotoFixture() { app.document = bench::photo_document(); }
  // Half a gigabyte: not left behind in the temporary folder.
  ~PhotoFixture() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

PhotoFixture& photos() {
  static PhotoFixture f;
  return f;
}

void Background_AutosaveUiShare(benchmark::State& state) {
  PhotoFixture& f = photos();
  double ui = 1e30, job = 0, old = 0, again = 0;
  uint64_t encoded_again = 0;
  for (auto _ : state) {
    SnapshotWriter writer;
    const auto t0 = Clock::now();
    settle_pixel_generations(f.app.document);
    benchmark::DoNotOptimize(
        writer.start(f.app.document, 1, [](const Document&) { return Status::success(); }));
    ui = std::min(ui, ms_since(t0));
    writer.finish();
    job = ms_since(t0);

    f.app.document.layers[3].raster.set_pixel(100, 100, 0xff0000ffu);
    const uint64_t before = writer.encoded_count();
    const auto t1 = Clock::now();
    settle_pixel_generations(f.app.document);
    benchmark::DoNotOptimize(writer.start(
        f.app.document, 2, [&](const Document& d) { return write_project_file(f.path, d); }));
    writer.finish();
    again = ms_since(t1);
    encoded_again = writer.encoded_count() - before;

    const auto t2 = Clock::now();
    Document old_way = f.app.document;
    benchmark::DoNotOptimize(encode_document_pixels(old_way));
    old = ms_since(t2);
  }
  state.counters["ui_ms"] = ui;
  state.counters["job_ms"] = job;
  state.counters["old_ms"] = old;
  state.counters["again_job_ms"] = again;
  state.counters["encoded"] = double(encoded_again);
  state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(Background_AutosaveUiShare)->Unit(benchmark::kMillisecond)->Iterations(1);

void Background_OpenTenPhotoLayers(benchmark::State& state) {
  PhotoFixture& f = photos();
  if (!file_exists(f.path)) {
    Document d = f.app.document;
    if (!encode_document_pixels(d) || !write_project_file(f.path, d)) {
      state.SkipWithError("could not write the project");
      return;
    }
  }
  double ms = 1e30, old = 1e30;
  for (auto _ : state) {
    Result<Document> read = open_project(f.path);
    Result<Document> read_old = open_project(f.path);
    App app;
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(install_document(app, std::move(*read)));
    ms = std::min(ms, ms_since(t0));
    t0 = Clock::now();
    for (Layer& layer : read_old->layers) {
      benchmark::DoNotOptimize(raster_from_png_base64(layer.raster_png, layer.raster_origin));
    }
    old = std::min(old, ms_since(t0));
  }
  state.counters["ms"] = ms;
  state.counters["old_ms"] = old;
  state.counters["x_faster"] = old / ms;
  state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(Background_OpenTenPhotoLayers)->Unit(benchmark::kMillisecond)->Iterations(2);

void fill_strokes(Document& doc) {
  doc = Document{};
  doc.size = {2000, 1500};
  doc.layers = {Layer("strokes", 1)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0.0f, 2000.0f), step(-20.0f, 20.0f);
  for (uint64_t id = 1; id <= 1000; ++id) {
    Stroke s{.id = id, .color = {static_cast<uint8_t>(id), 80, 160, 255}, .z = double(id)};
    Vec2 p{coord(rng), coord(rng) * 0.75f};
    for (int i = 0; i < 40; ++i) {
      s.points.push_back({p, 6.0f});
      p = p + Vec2{step(rng), step(rng)};
    }
    doc.layers[0].strokes.push_back(std::move(s));
  }
}

void Background_ThumbnailsAfterStroke(benchmark::State& state) {
  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  fill_strokes(app.document);
  // Kept for trying the editor on the same document.
  (void)write_project_file(
      (std::filesystem::temp_directory_path() / "morv_bench_strokes.json").string(), app.document);
  update_layer_thumbnails(app, false);
  app.thumbnail_job.job->wait();
  update_layer_thumbnails(app, false);
  double start_ms = 1e30, show_ms = 1e30, old = 1e30, late = 0;
  uint64_t id = 5000;
  for (auto _ : state) {
    app.document.layers[0].strokes.push_back(
        Stroke{.id = ++id, .points = {{{100, 100}, 6}, {{300, 120}, 6}}, .z = double(id)});
    // The frame of the pen-up, then the frame that shows the picture.
    auto t0 = Clock::now();
    update_layer_thumbnails(app, false);
    start_ms = std::min(start_ms, ms_since(t0));
    const auto job_start = Clock::now();
    app.thumbnail_job.job->wait();
    late = ms_since(job_start);
    t0 = Clock::now();
    const auto shown = update_layer_thumbnails(app, false);
    show_ms = std::min(show_ms, ms_since(t0));
    if (!shown.contains(1)) state.SkipWithError("no thumbnail after the job");

    CompositorCache fresh;
    t0 = Clock::now();
    compose_document(fresh, document_text(app), app.document, std::nullopt, std::nullopt);
    old = std::min(old, ms_since(t0));
  }
  state.counters["ui_start_ms"] = start_ms;
  state.counters["ui_show_ms"] = show_ms;
  state.counters["job_ms"] = late;
  state.counters["old_ms"] = old;
  state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(Background_ThumbnailsAfterStroke)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace morv
