// Pasting a 4096 × 4096 picture, exporting animations and the vector PDF,
// printing and the export preview as background jobs: the interface
// thread's longest frame while each runs (the command itself, then a loop of
// frame polls, the last of which applies the outcome) as the counter
// longest_frame_ms, against the same work run directly in one frame, as the
// commands did before (the Direct rows; for the animations their render_ms
// is what the command itself used to take).
// Exports write into a temporary folder removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "app/app.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "app/files/animation_export.hpp"
#include "app/files/clipboard_paste.hpp"
#include "app/files/export_preview.hpp"
#include "app/files/vector_exports.hpp"
#include "app/jobs/long_job.hpp"
#include "io/animated_gif.hpp"
#include "io/apng_writer.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/pdf_vector.hpp"
#include "photo_document.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/process_runner.hpp"
#include "platform/os/system_clipboard.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::vector<uint8_t>& photo() { return bench::photo_pixels(); }

const std::vector<uint8_t>& photo_png() {
  static const std::vector<uint8_t> png = *encode_png_rgba(kSide, kSide, photo());
  return png;
}

// A folder of its own for the files the exports write.
struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morv-bench-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
    env.set("HOME", path);
    std::filesystem::create_directories(path + "/Desktop");
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
  FakeEnv env;
};

// A 4096² photo as an image element, in two animation frames.
void photo_document(App& app) {
  app.document.size = {kSide, kSide};
  ImageItem item{.id = 1, .size = {float(kSide), float(kSide)}};
  item.pixels = make_pixels(kSide, kSide, photo());
  app.document.layers[0].images.push_back(item);
  add_animation_frame(app);
  add_animation_frame(app);
}

// The command, then frames until its job (and any job it chains) has ended.
template <class Command>
void job_frames(benchmark::State& state, App& app, Command&& command) {
  double longest = 0.0, job = 0.0;
  size_t frames = 0;
  const Clock::time_point start = Clock::now();
  command();
  longest = std::max(longest, ms_since(start));
  while (long_job_running(app)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const Clock::time_point frame = Clock::now();
    poll_long_job(app);
    longest = std::max(longest, ms_since(frame));
    ++frames;
  }
  job = std::max(job, ms_since(start));
  if (app.status.error) state.SkipWithError(app.status.message.value_or("failed").c_str());
  state.counters["longest_frame_ms"] = longest;
  state.counters["job_ms"] = job;
  state.counters["frames"] = double(frames);
}

void PasteDirect(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    app.document.size = {kSide, kSide};
    FakeSystemClipboard clipboard;
    clipboard.offer("image/png", photo_png());
    state.ResumeTiming();
    ClipboardPicture picture = read_clipboard_picture(clipboard);
    add_image_element(app, picture.width, picture.height, std::move(picture.rgba));
  }
}

void PasteJobFrames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    app.document.size = {kSide, kSide};
    auto clipboard = std::make_shared<FakeSystemClipboard>();
    clipboard->offer("image/png", photo_png());
    app.system_clipboard = clipboard;
    state.ResumeTiming();
    job_frames(state, app, [&] { paste_clipboard_image(app); });
    if (app.history.undo_list.size() != 1) state.SkipWithError("no paste recorded");
  }
}

// The frames rendered on the interface thread with the App's services, as
// the command did before, then encoded and written.
void AnimationDirect(benchmark::State& state, decltype(&encode_apng) encode) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    App app;
    photo_document(app);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const std::vector<ExportPicture> frames = *render_export_frames(app);
    state.counters["render_ms"] = ms_since(start);
    std::vector<AnimationPicture> pictures;
    for (const ExportPicture& p : frames) {
      pictures.push_back(
          {{p.picture.bytes.data(), p.picture.width, p.picture.height}, std::max(p.delay_ms, 20u)});
    }
    const std::vector<uint8_t> bytes = *encode(pictures);
    benchmark::DoNotOptimize(write_file_atomically(
        scratch.path + "/a.out",
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
}

void AnimationJobFrames(benchmark::State& state,
                        void (*command)(App&, FileDialogs&, const morv::Clock&)) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    App app;
    photo_document(app);
    FakeFileDialogs dialogs;
    dialogs.script(scratch.path + "/a.out");
    FakeClock clock;
    state.ResumeTiming();
    job_frames(state, app, [&] { command(app, dialogs, clock); });
  }
}

void PdfDirect(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    App app;
    photo_document(app);
    state.ResumeTiming();
    const Rgba page = app.document_background;
    const std::vector<uint8_t> bytes =
        build_vector_pdf(app.document, Rgb{page[0], page[1], page[2]}, app.jpeg_quality);
    benchmark::DoNotOptimize(write_file_atomically(
        scratch.path + "/a.pdf",
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
}

void PdfJobFrames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    App app;
    photo_document(app);
    FakeClock clock;
    state.ResumeTiming();
    job_frames(state, app, [&] { export_vector_pdf(app, scratch.env, clock); });
  }
}

// Print builds the same PDF (PdfDirect is its earlier path) into the private
// temporary folder and starts the viewer, here a fake one.
void PrintJobFrames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch scratch;
    scratch.env.set("XDG_RUNTIME_DIR", scratch.path);
    App app;
    photo_document(app);
    auto runner = std::make_shared<FakeProcessRunner>();
    state.ResumeTiming();
    job_frames(state, app, [&] { print_via_pdf(app, scratch.env, runner); });
    if (runner->calls.size() != 1) state.SkipWithError("no viewer started");
  }
}

// The Export window's preview of the ten-photo-layer document. Direct: the
// build on the interface thread with the App's compositor cache and text
// services, as the window did before, whenever the format or the
// selection-only choice changed (one frame of this length, the upload of the
// reduced copy included). JobFrames: the window opened, then frames until
// the preview is shown (the last one uploads it).
void ten_photo_layers(App& app) {
  app.document.size = {kSide, kSide};
  app.document.layers.clear();
  for (uint64_t id = 1; id <= 10; ++id) {
    app.document.layers.push_back(bench::photo_layer(id, kSide, kSide));
  }
  app.document.next_layer_id = 11;
}

void ExportPreviewDirect(benchmark::State& state, ExportFormat format) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    ten_photo_layers(app);
    FakeTextureStore textures;
    state.ResumeTiming();
    const Rgba page = app.document_background;
    const ExportPreviewRequest request{app.document, Rgb{page[0], page[1], page[2]}, std::nullopt,
                                       format, app.jpeg_quality};
    const std::optional<ExportPreviewPicture> picture =
        render_export_preview(request, app.compositor_cache, document_text(app), {});
    if (!picture) {
      state.SkipWithError("no preview");
      continue;
    }
    const FlatImage& shown = picture->shown;
    benchmark::DoNotOptimize(textures.upload(kExportPreviewTexture, shown.width, shown.height,
                                             shown.bytes, SourceAlpha::Straight,
                                             TextureFiltering::Linear));
  }
}

void ExportPreviewJobFrames(benchmark::State& state, ExportFormat format) {
  for (auto _ : state) {
    state.PauseTiming();
    App app;
    ten_photo_layers(app);
    app.textures = std::make_shared<FakeTextureStore>();
    state.ResumeTiming();
    double longest = 0.0;
    size_t frames = 0;
    const Clock::time_point start = Clock::now();
    if (!open_export_preview(app, format, false)) state.SkipWithError("refused");
    longest = ms_since(start);
    state.counters["open_ms"] = longest;
    while (app.export_preview && app.export_preview->preparing) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      const Clock::time_point frame = Clock::now();
      poll_export_preview(app);
      const double ms = ms_since(frame);
      longest = std::max(longest, ms);
      ++frames;
      // The frame that uploads the reduced copy.
      if (!(app.export_preview && app.export_preview->preparing)) state.counters["shown_ms"] = ms;
    }
    state.counters["job_ms"] = ms_since(start);
    if (!app.export_preview || app.export_preview->bytes.empty()) {
      state.SkipWithError("no preview");
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames"] = double(frames);
  }
}

BENCHMARK(PasteDirect)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PasteJobFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(AnimationDirect, Gif, encode_animated_gif)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(AnimationJobFrames, Gif, export_animated_gif)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(AnimationDirect, Apng, encode_apng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(AnimationJobFrames, Apng, export_apng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(PdfDirect)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PdfJobFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PrintJobFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(ExportPreviewDirect, Png, ExportFormat::Png)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(ExportPreviewJobFrames, Png, ExportFormat::Png)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(ExportPreviewDirect, Jpg, ExportFormat::Jpg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(ExportPreviewJobFrames, Jpg, ExportFormat::Jpg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace morv
