// Direct-path canvas frames of the plain 1,000-stroke document on a real
// OpenGL context (1400 × 900, the canvas 1300 × 820): its strokes kept in a
// texture per layer against the reference in the same run, the stroke
// chunks drawn every frame. Each frame ends with glFinish, so the driver's
// work is inside it, and the times are wall-clock. Frames: nothing changed,
// after a pan of a few pixels, after a zoom step, and after a stroke added
// on top. Needs an X display with OpenGL 3.3 (Xvfb, with the software
// driver, is where the texture path pays); skipped without one.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "backends/imgui_impl_opengl3.h"
#include "platform_gui/gl_context.hpp"
#include "imgui.h"
#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/gl_stroke_textures.hpp"

namespace morv {
namespace {

constexpr int kWindowWidth = 1400, kWindowHeight = 900;

void fill_document(Document& doc) {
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

class DeviceCanvas {
 public:
  explicit DeviceCanvas(bool textured) {
    if (!gl_.ok()) return;
    ImGui::GetIO().DisplaySize = ImVec2(float(kWindowWidth), float(kWindowHeight));
    app_ = std::make_unique<App>();
    app_->textures = std::make_shared<FakeTextureStore>();
    auto buffers = std::make_shared<GlStrokeBuffers>();
    if (!buffers->ready()) return;
    app_->stroke_drawer = buffers.get();
    if (textured) {
      auto device = std::make_shared<GlStrokeTextures>(buffers);
      if (!device->ready()) return;
      app_->stroke_textures = std::make_unique<StrokeTextureCache>(device);
    }
    app_->stroke_chunks = std::make_unique<StrokeChunkCache>(buffers);
    app_->canvas_rect = {{50, 40}, {1350, 860}};
    fill_document(app_->document);
    ready_ = true;
  }
  ~DeviceCanvas() {
    app_.reset();
  }
  DeviceCanvas(const DeviceCanvas&) = delete;
  DeviceCanvas& operator=(const DeviceCanvas&) = delete;

  bool ready() const { return ready_; }
  ViewTransform view{{60, 50}, 0.6f, 0.0f};

  void add_stroke() {
    Layer& layer = app_->document.layers[0];
    const auto id = static_cast<uint64_t>(2000 + layer.strokes.size());
    Stroke s{.id = id, .color = {30, 200, 90, 255}, .z = double(id)};
    const float y = float(100 + (id * 37) % 1200);
    for (int i = 0; i < 60; ++i) s.points.push_back({{200.0f + float(i) * 20.0f, y}, 8.0f});
    layer.strokes.push_back(std::move(s));
  }

  void draw() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    {
      ImGuiPainter painter(ImGui::GetBackgroundDrawList(), app_->stroke_drawer);
      ImGuiClippedPainter content(painter, app_->canvas_rect.min, app_->canvas_rect.max);
      draw_document_directly(*app_, content, view);
    }
    ImGui::Render();
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(0.98f, 0.98f, 0.99f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
  }

 private:
  // First, so that it ends after everything drawn with it.
  GlContext gl_{kWindowWidth, kWindowHeight};
  bool ready_ = false;
  std::unique_ptr<App> app_;
};

enum class Change { Nothing, Pan, ZoomStep, Stroke };

void run(benchmark::State& state, bool textured, Change change) {
  DeviceCanvas canvas(textured);
  if (!canvas.ready()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  canvas.draw();
  int step = 0;
  for (auto _ : state) {
    ++step;
    switch (change) {
      case Change::Nothing:
        break;
      case Change::Pan:
        canvas.view.origin = canvas.view.origin + Vec2{step % 2 == 0 ? 6.0f : -5.0f, 3.0f};
        break;
      case Change::ZoomStep:
        canvas.view.zoom = step % 2 == 0 ? 0.6f : 0.66f;
        break;
      case Change::Stroke:
        canvas.add_stroke();
        break;
    }
    canvas.draw();
  }
}

#define STROKE_FRAME_BENCH(name, change)                                                     \
  void CanvasStrokes_##name##Chunks(benchmark::State& state) { run(state, false, change); }   \
  BENCHMARK(CanvasStrokes_##name##Chunks)->Unit(benchmark::kMillisecond)->UseRealTime();      \
  void CanvasStrokes_##name##Texture(benchmark::State& state) { run(state, true, change); }   \
  BENCHMARK(CanvasStrokes_##name##Texture)->Unit(benchmark::kMillisecond)->UseRealTime();

STROKE_FRAME_BENCH(NothingChanged, Change::Nothing)
STROKE_FRAME_BENCH(AfterPan, Change::Pan)
STROKE_FRAME_BENCH(AfterZoomStep, Change::ZoomStep)
STROKE_FRAME_BENCH(AfterStroke, Change::Stroke)

}  // namespace
}  // namespace morv
