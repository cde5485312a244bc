// One direct-path canvas frame of a plain document with 1,000 strokes whose
// meshes are already cached: the stroke colours, the mapping through the
// view and the hand-over to the toolkit's draw list in 16-bit pieces, on a
// headless toolkit context with a recording texture store.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "app/app.hpp"
#include "app/canvas_document.hpp"
#include "app/imgui_painter.hpp"
#include "imgui.h"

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

void CanvasDirect_Frame1000CachedStrokes(benchmark::State& state) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1400, 900);
  io.DeltaTime = 1.0f / 60.0f;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  fill_document(app);
  const ViewTransform view{{10, 10}, 0.6f, 0.0f};
  size_t vertices = 0;
  auto frame = [&] {
    ImGui::NewFrame();
    ImGui::Begin("canvas");
    ImDrawList* list = ImGui::GetWindowDrawList();
    {
      ImGuiPainter painter(list);
      draw_document_directly(app, painter, view);
    }
    vertices = static_cast<size_t>(list->VtxBuffer.Size);
    ImGui::End();
    ImGui::Render();
  };
  frame();  // builds and caches the meshes
  for (auto _ : state) frame();
  state.counters["vertices"] = static_cast<double>(vertices);
  ImGui::DestroyContext(context);
}
BENCHMARK(CanvasDirect_Frame1000CachedStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
