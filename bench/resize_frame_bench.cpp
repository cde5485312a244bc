// The frames that first show the result of Image › Resize image doubling a
// 4096² photo layer to 8192²: from the poll that installs the job's
// document until the canvas texture holds the whole enlarged page. Counters:
// first_frame_ms (the poll plus the first canvas draw), longest_frame_ms,
// frames_to_picture (frames until the texture holds the page, the first
// included), against a frame with nothing changed in the same run
// (idle_frame_ms). The Composed row is the command as it is (the job
// composes the page, the frames write it into the texture in bands); the
// WholeUpload row writes it in the first frame, as the canvas did before;
// the ComposedInFrame row also drops the pictures the job made, so that the
// frame composes the page itself. The texture store records the writes in
// memory, which stands in for the driver's copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/composite_texture.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "render/compositor.hpp"
#include "photo_document.hpp"
#include "platform/gui/texture_store.hpp"

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class NoPainter final : public Painter {
 public:
  void add_mesh(std::span<const PaintVertex>, std::span<const uint32_t>, TextureHandle) override {}
};

enum class Path { Composed, WholeUpload, ComposedInFrame };

void ResizeImageFirstFrame(benchmark::State& state, Path path) {
  constexpr uint32_t kSide = 4096;
  double first = 0.0, longest = 0.0, install = 0.0, idle = 0.0;
  int frames = 0;
  for (auto _ : state) {
    App app;
    Document doc;
    doc.size = {kSide, kSide};
    doc.layers.push_back(bench::photo_layer(1, kSide, kSide));
    doc.active_layer = 0;
    doc.next_layer_id = 2;
    app.document = std::move(doc);
    auto store = std::make_shared<FakeTextureStore>();
    app.textures = store;
    if (path != Path::Composed) app.compositor_cache.upload_piece_bytes = UINT64_MAX;
    NoPainter frame_painter, content;
    // A fitted view of the page in a window about 1000 pixels high.
    const ViewTransform view{{0, 0}, 0.12f, 0.0f};
    const auto draw = [&] { draw_document_content(app, frame_painter, content, view, 0.0, 0.0); };
    draw();
    Clock::time_point start;

    resize_image(app, 2 * kSide, 2 * kSide);
    double installed = 0.0;
    while (long_job_running(app)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      start = Clock::now();
      poll_long_job(app);
      installed = ms_since(start);
    }
    if (path == Path::ComposedInFrame) {
      CompositorCache& cache = app.compositor_cache;
      cache.layer_images.clear();
      cache.raster_stamps.clear();
      cache.last = {};
      cache.spatial = {};
    }
    start = Clock::now();
    draw();
    first = installed + ms_since(start);
    install = installed;
    longest = first;
    frames = 1;
    while (app.compositor_cache.composite_upload && frames < 10000) {
      start = Clock::now();
      draw();
      longest = std::max(longest, ms_since(start));
      ++frames;
    }
    start = Clock::now();
    draw();
    idle = ms_since(start);
    const FakeTextureStore::Upload* shown = store->last_upload(kCompositeTexture);
    const auto& composite = app.compositor_cache.last.image->pixels;
    if (app.document.size.width != 2 * kSide || store->upload_count(kCompositeTexture) != 2 ||
        shown->premultiplied.size() != composite.size() * 4 ||
        std::memcmp(shown->premultiplied.data(), composite.data(), composite.size() * 4) != 0) {
      state.SkipWithError("the enlarged page was not shown");
    }
  }
  state.counters["first_frame_ms"] = first;
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_to_picture"] = frames;
  state.counters["install_ms"] = install;
  state.counters["idle_frame_ms"] = idle;
}
BENCHMARK_CAPTURE(ResizeImageFirstFrame, Composed, Path::Composed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(ResizeImageFirstFrame, WholeUpload, Path::WholeUpload)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(ResizeImageFirstFrame, ComposedInFrame, Path::ComposedInFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace morv
