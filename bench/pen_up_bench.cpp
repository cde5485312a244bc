// The pen-up frame at a fitted zoom on ten 4096² photo layers: a stroke
// across half the page (2000 × 400 pixels, as one drawn across half the
// canvas at the zoom that fits the page in the window), on the top layer,
// which holds strokes already.
//   PenUp/FrameComposingBehind — the canvas frame that ends it (the texture
//                                store a fake), which hands the composite
//                                to the background job and shows the stroke
//                                over the old picture;
//   PenUp/ComposeInFrame       — the reference: the composite brought up to
//                                date with the stroke, the work the frame
//                                did before.
// Both add the stroke, time their part, and put the page back (the undo and
// the background composite untimed) in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "photo_document.hpp"
#include "render/recording_painter.hpp"

namespace morv {
namespace {

class PhotoCanvas {
 public:
  PhotoCanvas() {
    app_.document = bench::photo_document();
    app_.document.active_layer = 9;
    app_.textures = store_;
    app_.document_screen_box = {{10, 20}, {730, 740}};
    add_stroke_element(app_, stroke(20.0f));
    settle();
  }

  App& app() { return app_; }

  void draw() {
    content_.meshes.clear();
    frame_.meshes.clear();
    draw_document_content(app_, frame_, content_, view_, 0.0, 0.0);
  }
  // Frames until the texture shows the document as it is.
  void settle() {
    for (;;) {
      draw();
      const CompositorCache& cache = app_.compositor_cache;
      if (cache.composite_key == canvas_key(app_) && !cache.composite_upload &&
          !(app_.composite_job && app_.composite_job->busy())) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  static Stroke stroke(float y) {
    Stroke s{.color = {200, 40, 90, 255}, .base_width = 24};
    for (int i = 0; i <= 90; ++i) {
      s.points.push_back({{1000.0f + 2000.0f * float(i) / 90.0f, y + float(i % 20) * 20.0f}, 24});
    }
    return s;
  }

 private:
  App app_;
  std::shared_ptr<FakeTextureStore> store_ = std::make_shared<FakeTextureStore>();
  test::RecordingPainter content_, frame_;
  ViewTransform view_{{10, 20}, 720.0f / 4096.0f, 0.0f};
};

PhotoCanvas& canvas() {
  static PhotoCanvas c;
  return c;
}

template <class Timed>
void pen_up_rounds(benchmark::State& state, Timed timed) {
  PhotoCanvas& c = canvas();
  for (auto _ : state) {
    add_stroke_element(c.app(), PhotoCanvas::stroke(1800.0f));
    const auto start = std::chrono::steady_clock::now();
    timed(c);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    c.settle();
    c.app().undo();
    c.settle();
  }
}

void PenUp_FrameComposingBehind(benchmark::State& state) {
  pen_up_rounds(state, [](PhotoCanvas& c) { c.draw(); });
}
BENCHMARK(PenUp_FrameComposingBehind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void PenUp_ComposeInFrame(benchmark::State& state) {
  pen_up_rounds(state, [](PhotoCanvas& c) {
    App& app = c.app();
    benchmark::DoNotOptimize(compose_document(app.compositor_cache, document_text(app),
                                              app.document, std::nullopt, std::nullopt));
  });
}
BENCHMARK(PenUp_ComposeInFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace morv
