// Direct-path canvas frames of a plain document with 1,000 strokes whose
// meshes are already cached, on a headless toolkit context with a recording
// texture store:
// - the old way: every mesh mapped through the view on the CPU and handed
//   to the toolkit's draw list in 16-bit pieces;
// - on the device: the committed strokes as chunks kept in (here, memory
//   standing in for) device buffers, drawn by one callback per run; with a
//   200-point stroke being drawn on top; and the frame that follows the
//   commit of a stroke, which rebuilds one chunk.
// "bytes/frame" counts what a frame hands the driver: the draw list's
// vertices and indices plus the chunk bytes built in that frame. The
// reference is a memcpy of the bytes the old frame handed over.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/direct_drawing.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "app/gestures/stroke_capture.hpp"
#include "imgui.h"
#include "platform/gui/gl_stroke_buffers.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

void fill_document(App& app) {
  app.document = Document{};
  app.document.size = {2000, 1500};
  app.document.layers = {Layer("strokes", 1)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0.0f, 2000.0f), step(-20.0f, 20.0f);
  for (uint64_t id = 1; id <= 1000; ++id) {
    Stroke s{.id = id, .color = {static_cast<uint8_t>(id), 80, 160, 255}, .z = double(id)};
    Vec2 p{coord(rng), coord(rng) * 0.75f};
    for (int i = 0; i < 40; ++i) {
      s.points.push_back({p, 6.0f});
      p = p + Vec2{step(rng), step(rng)};
    }
    app.document.layers[0].strokes.push_back(std::move(s));
  }
}

// Stands in for the GL drawer: one callback per run, as the real one adds.
class CallbackDrawer final : public StrokeBufferDrawer {
 public:
  void add_draw(ImDrawList* list, std::span<const StrokeBufferHandle>,
                const ViewTransform&) override {
    list->AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
  }
};

struct Headless {
  testing::HeadlessImGui toolkit{1400.0f, 900.0f};
  App app;
  CallbackDrawer drawer;
  const ViewTransform view{{10, 10}, 0.6f, 0.0f};
  size_t bytes = 0;

  explicit Headless(bool on_device) {
    app.textures = std::make_shared<FakeTextureStore>();
    if (on_device) {
      app.stroke_chunks =
          std::make_unique<StrokeChunkCache>(std::make_shared<MemoryStrokeBuffers>());
      app.stroke_drawer = &drawer;
    }
    fill_document(app);
  }

  void frame() {
    ImGui::NewFrame();
    ImGui::Begin("canvas");
    ImDrawList* list = ImGui::GetWindowDrawList();
    {
      ImGuiPainter painter(list, app.stroke_drawer);
      draw_document_directly(app, painter, view);
      draw_live_stroke(app, painter, view);
    }
    bytes = static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert) +
            static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx) +
            (app.stroke_chunks ? app.stroke_chunks->bytes_uploaded() : 0);
    ImGui::End();
    ImGui::Render();
  }
};

void CanvasDirect_Frame1000StrokesMappedOnCpu(benchmark::State& state) {
  Headless h(false);
  h.frame();  // builds and caches the meshes
  for (auto _ : state) h.frame();
  state.counters["bytes/frame"] = static_cast<double>(h.bytes);
}
BENCHMARK(CanvasDirect_Frame1000StrokesMappedOnCpu)->Unit(benchmark::kMillisecond);

// The reference: copying the bytes the frame above hands the driver.
void CanvasDirect_MemcpyOfTheMappedFrameBytes(benchmark::State& state) {
  size_t bytes = 0;
  {
    Headless h(false);
    h.frame();
    bytes = h.bytes;
  }
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes/frame"] = static_cast<double>(bytes);
}
BENCHMARK(CanvasDirect_MemcpyOfTheMappedFrameBytes)->Unit(benchmark::kMillisecond);

void CanvasDirect_Frame1000StrokesOnDevice(benchmark::State& state) {
  Headless h(true);
  h.frame();  // builds the meshes and the chunks
  for (auto _ : state) h.frame();
  state.counters["bytes/frame"] = static_cast<double>(h.bytes);
  state.counters["chunks"] = static_cast<double>(h.app.stroke_chunks->chunk_count());
}
BENCHMARK(CanvasDirect_Frame1000StrokesOnDevice)->Unit(benchmark::kMillisecond);

void CanvasDirect_Frame1000StrokesOnDeviceWhileDrawing(benchmark::State& state) {
  Headless h(true);
  Stroke live{.id = 5000, .color = {20, 20, 20, 255}};
  for (int i = 0; i < 200; ++i)
    live.points.push_back({{300.0f + i * 3.0f, 400.0f + (i % 7)}, 6.0f});
  h.app.gesture.stroke_capture.stroke = live;
  h.frame();
  for (auto _ : state) h.frame();
  state.counters["bytes/frame"] = static_cast<double>(h.bytes);
}
BENCHMARK(CanvasDirect_Frame1000StrokesOnDeviceWhileDrawing)->Unit(benchmark::kMillisecond);

// Every frame sees one more committed stroke than the one before (the next
// takes it away again): the chunk on top is rebuilt.
void CanvasDirect_FrameAfterAStrokeCommitOnDevice(benchmark::State& state) {
  Headless h(true);
  Stroke added{.id = 5000, .color = {20, 20, 20, 255}, .z = 1e6};
  for (int i = 0; i < 200; ++i)
    added.points.push_back({{300.0f + i * 3.0f, 400.0f + (i % 7)}, 6.0f});
  h.frame();
  size_t most = 0;
  std::vector<Stroke>& strokes = h.app.document.layers[0].strokes;
  for (auto _ : state) {
    strokes.push_back(added);
    h.frame();
    most = std::max(most, h.bytes);
    strokes.pop_back();
    h.app.stroke_mesh_cache.erase(added.id);
    h.frame();
  }
  state.counters["most bytes/frame"] = static_cast<double>(most);
}
BENCHMARK(CanvasDirect_FrameAfterAStrokeCommitOnDevice)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
