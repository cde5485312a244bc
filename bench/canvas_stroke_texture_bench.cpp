// Direct-path canvas frames of the plain 1,000-stroke document on a real
// OpenGL context (1400 × 900, the canvas 1300 × 820): its strokes kept in a
// texture per layer against the reference in the same run, the stroke
// chunks drawn every frame. Each frame ends with glFinish, so the driver's
// work is inside it, and the times are wall-clock. Frames: nothing changed,
// after a pan of a few pixels, after a zoom step, and after a stroke added
// on top. Needs an X display with OpenGL 3.3 (Xvfb, with the software
// driver, is where the texture path pays); skipped without one.
//
// CanvasStrokesWhole_*: a document of 1,200 strokes opened (its meshes made
// by the open job, as the open does, or in the frame in the Reference rows),
// zoomed one step or turned 15°, then drawn frame after frame until its
// texture is whole: the longest frame, the frames, and the time until the
// view is whole. The Reference rows draw the texture whole in one frame.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/direct_drawing.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "app/canvas/opened_stroke_meshes.hpp"
#include "backends/imgui_impl_opengl3.h"
#include "platform_gui/gl_context.hpp"
#include "imgui.h"
#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/gl_stroke_textures.hpp"

namespace morv {
namespace {

constexpr int kWindowWidth = 1400, kWindowHeight = 900;

void fill_document(Document& doc, uint64_t strokes) {
  doc = Document{};
  doc.size = {2000, 1500};
  doc.layers = {Layer("strokes", 1)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0.0f, 2000.0f), step(-20.0f, 20.0f);
  for (uint64_t id = 1; id <= strokes; ++id) {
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
  explicit DeviceCanvas(bool textured, uint64_t strokes = 1000,
                        StrokeTextureShare share = kSoftwareShare) {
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
      app_->stroke_textures = std::make_unique<StrokeTextureCache>(device, share);
    }
    app_->stroke_chunks = std::make_unique<StrokeChunkCache>(buffers);
    app_->canvas_rect = {{50, 40}, {1350, 860}};
    fill_document(app_->document, strokes);
    ready_ = true;
  }
  ~DeviceCanvas() {
    app_.reset();
  }
  DeviceCanvas(const DeviceCanvas&) = delete;
  DeviceCanvas& operator=(const DeviceCanvas&) = delete;

  bool ready() const { return ready_; }
  ViewTransform view{{60, 50}, 0.6f, 0.0f};
  App& app() { return *app_; }
  bool drawing() const { return app_->stroke_textures && app_->stroke_textures->drawing(); }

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

enum class Whole { Open, ZoomStep, Turn };

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void run_whole(benchmark::State& state, Whole step, bool reference) {
  DeviceCanvas canvas(true, 1200, reference ? StrokeTextureShare{SIZE_MAX, 64} : kSoftwareShare);
  if (!canvas.ready()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  canvas.draw();
  while (canvas.drawing()) canvas.draw();
  double longest = 0.0, whole = 0.0, frames = 0.0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    App& app = canvas.app();
    switch (step) {
      case Whole::Open:
        app.stroke_textures->clear();
        app.stroke_mesh_cache.clear();
        // The open job hands the meshes over with the document.
        if (!reference) {
          if (auto meshes = opened_stroke_meshes(app.document, true)) {
            app.stroke_mesh_cache = std::move(*meshes);
          }
        }
        break;
      case Whole::ZoomStep:
        canvas.view.zoom = n % 2 == 0 ? 0.6f : 0.72f;
        break;
      case Whole::Turn:
        canvas.view.rotation = n % 2 == 0 ? 0.0f : 0.2617994f;
        break;
    }
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    do {
      canvas.draw();
      const auto now = std::chrono::steady_clock::now();
      longest = std::max(longest, ms_between(last, now));
      last = now;
      frames += 1.0;
    } while (canvas.drawing());
    whole += ms_between(start, last);
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = frames / n;
  state.counters["whole_ms"] = whole / n;
  double vertices = 0;
  for (const auto& [id, mesh] : canvas.app().stroke_mesh_cache) vertices += double(mesh.positions.size());
  state.counters["vertices"] = vertices;
}

#define WHOLE_BENCH(name, step)                                                                   \
  void CanvasStrokesWhole_##name(benchmark::State& state) { run_whole(state, step, false); }       \
  BENCHMARK(CanvasStrokesWhole_##name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6); \
  void CanvasStrokesWhole_##name##Reference(benchmark::State& state) {                            \
    run_whole(state, step, true);                                                                 \
  }                                                                                               \
  BENCHMARK(CanvasStrokesWhole_##name##Reference)                                                 \
      ->Unit(benchmark::kMillisecond)                                                             \
      ->UseRealTime()                                                                             \
      ->Iterations(6);

WHOLE_BENCH(Open, Whole::Open)
WHOLE_BENCH(ZoomStep, Whole::ZoomStep)
WHOLE_BENCH(Turn, Whole::Turn)

}  // namespace
}  // namespace morv
