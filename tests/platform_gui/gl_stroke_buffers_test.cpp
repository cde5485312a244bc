// Stroke chunks drawn on a real OpenGL context give the picture the canvas
// drew before it kept them on the device: the same document is drawn once
// with every mesh mapped on the CPU and once through the chunks, and the
// read-back pixels compared, at several zooms and a turned view. The
// toolkit's own draws after the chunks (same list and a later list) check
// that the callback hands the renderer its state back. Runs only when
// MORV_GL_TEST is set: the window test runs it under Xvfb, with the software
// driver loaded for the whole run so that the sanitizer build's leak checker
// can tell the driver's allocations from ours.
#include "platform/gui/gl_stroke_buffers.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "backends/imgui_impl_opengl3.h"
#include "gl_context.hpp"
#include "imgui.h"

namespace morv {
namespace {

constexpr int kWidth = 640, kHeight = 480;

Document many_strokes() {
  Document doc;
  doc.size = {2000, 1500};
  doc.layers = {Layer("a", 1), Layer("b", 2)};
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(0.0f, 2000.0f), step(-25.0f, 25.0f),
      width(0.5f, 30.f);
  for (uint64_t id = 1; id <= 400; ++id) {
    Stroke s{.id = id,
             .color = {uint8_t(id * 7), uint8_t(255 - id), 160, uint8_t(id % 3 == 0 ? 120 : 255)},
             .z = double(id)};
    s.fill = id % 17 == 0;
    if (id % 23 == 0) s.tool = StrokeTool::Eraser;
    Vec2 p{coord(rng), coord(rng) * 0.75f};
    for (int i = 0; i < 30; ++i) {
      s.points.push_back({p, width(rng)});
      p = p + Vec2{step(rng), step(rng)};
    }
    doc.layers[id % 2].strokes.push_back(std::move(s));
  }
  return doc;
}

// One frame: the document through the canvas painter (clipped), then a
// straight-alpha rectangle on the same list and a triangle on a later list.
std::vector<uint8_t> draw(App& app, const ViewTransform& view, bool on_device) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(kWidth, kHeight);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  {
    ImGuiPainter painter(list, on_device ? app.stroke_drawer : nullptr);
    ImGuiClippedPainter content(painter, {20, 10}, {620, 470});
    draw_document_directly(app, content, view);
  }
  list->AddRectFilled(ImVec2(100, 100), ImVec2(300, 200), IM_COL32(255, 0, 0, 128));
  ImGui::GetForegroundDrawList()->AddTriangleFilled(ImVec2(400, 50), ImVec2(600, 80),
                                                    ImVec2(450, 400), IM_COL32(0, 0, 255, 100));
  ImGui::Render();
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.98f, 0.98f, 0.99f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(GlStrokeBuffers, ChunksDrawTheSamePictureAsMappedMeshes) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  auto device = std::make_shared<GlStrokeBuffers>();
  ASSERT_TRUE(device->ready());
  app.stroke_drawer = device.get();
  app.stroke_chunks = std::make_unique<StrokeChunkCache>(device);
  app.document = many_strokes();

  struct Case {
    const char* name;
    ViewTransform view;
  };
  for (const Case& c : {Case{"zoom 0.25", {{30.3f, 20.7f}, 0.25f, 0.0f}},
                        Case{"zoom 1", {{-300.25f, -200.5f}, 1.0f, 0.0f}},
                        Case{"zoom 8", {{-6000.4f, -4000.1f}, 8.0f, 0.0f}},
                        Case{"zoom 0.6 turned", {{300.0f, -100.0f}, 0.6f, 0.4f}}}) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> mapped = draw(app, c.view, false);
    const std::vector<uint8_t> chunked = draw(app, c.view, true);
    ASSERT_GT(app.stroke_chunks->chunk_count(), 0u);
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < mapped.size(); ++i) {
      const int d = std::abs(int(mapped[i]) - int(chunked[i]));
      differing += d != 0 ? 1 : 0;
      largest = std::max(largest, d);
    }
    std::printf("%s: %zu of %zu channel values differ, largest difference %d\n", c.name, differing,
                mapped.size(), largest);
    EXPECT_EQ(largest, 0);
  }
}

}  // namespace
}  // namespace morv
