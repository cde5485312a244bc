// The frame that first shows the result of Image › Resize image doubling a
// 4096² photo layer to 8192²: the poll that installs the job's document plus
// the canvas draw that follows it, as the counter first_frame_ms, against a
// frame with nothing changed in the same run (idle_frame_ms). The Composed
// row is the command as it is (the job composes the page, the frame uploads
// it); the ComposedInFrame row is the earlier path, the pictures the job
// made dropped so that the frame composes the page itself. The texture
// store records the uploads in memory, which stands in for the driver's copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/long_job.hpp"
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

void ResizeImageFirstFrame(benchmark::State& state, bool composed_in_job) {
  constexpr uint32_t kSide = 4096;
  double first = 0.0, install = 0.0, idle = 0.0;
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
    if (!composed_in_job) {
      CompositorCache& cache = app.compositor_cache;
      cache.layer_images.clear();
      cache.raster_images.clear();
      cache.last = {};
      cache.spatial = {};
    }
    start = Clock::now();
    draw();
    first = installed + ms_since(start);
    install = installed;
    start = Clock::now();
    draw();
    idle = ms_since(start);
    if (app.document.size.width != 2 * kSide || store->upload_count(kCompositeTexture) != 2) {
      state.SkipWithError("the enlarged page was not shown");
    }
  }
  state.counters["first_frame_ms"] = first;
  state.counters["install_ms"] = install;
  state.counters["idle_frame_ms"] = idle;
}
BENCHMARK_CAPTURE(ResizeImageFirstFrame, Composed, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(ResizeImageFirstFrame, ComposedInFrame, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace morv
