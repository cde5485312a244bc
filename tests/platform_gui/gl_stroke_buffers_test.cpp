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
#include "platform/gui/gl_stroke_textures.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
// The App's stroke textures, if any, draw its strokes.
std::vector<uint8_t> draw(App& app, const ViewTransform& view, bool on_device) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(kWidth, kHeight);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  {
    ImGuiPainter painter(list, on_device ? app.stroke_drawer : nullptr);
    app.canvas_rect = {{20, 10}, {620, 470}};
    ImGuiClippedPainter content(painter, app.canvas_rect.min, app.canvas_rect.max);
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

struct Difference {
  size_t differing = 0;
  int largest = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    const int v = std::abs(int(a[i]) - int(b[i]));
    d.differing += v != 0 ? 1 : 0;
    d.largest = std::max(d.largest, v);
  }
  return d;
}

// Strokes drawn once into textures and kept there through pans, zooms,
// turns and edits give the picture the chunks drawn every frame give, to
// within the rounding of blending through a texture (±1).
TEST(GlStrokeTextures, TexturesDrawTheSamePictureAsChunks) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  auto buffers = std::make_shared<GlStrokeBuffers>();
  ASSERT_TRUE(buffers->ready());
  auto device = std::make_shared<GlStrokeTextures>(buffers);
  ASSERT_TRUE(device->ready());
  app.stroke_drawer = buffers.get();
  app.stroke_chunks = std::make_unique<StrokeChunkCache>(buffers);
  std::unique_ptr<StrokeTextureCache> textures = std::make_unique<StrokeTextureCache>(device);
  app.document = many_strokes();
  // Translucent strokes dark enough to blend in any order, but for one
  // bright one on the upper layer, which keeps that layer out of a texture.
  for (Layer& layer : app.document.layers) {
    for (Stroke& s : layer.strokes) {
      if (s.color[3] < 255) s.color = {uint8_t(s.color[0] / 4), 30, 60, s.color[3]};
    }
  }
  app.document.layers[1].strokes[5].color = {250, 240, 100, 120};

  struct Case {
    const char* name;
    ViewTransform view;
    std::function<void(Document&)> edit;
  };
  const auto none = [](Document&) {};
  const ViewTransform unit{{-300.0f, -200.5f}, 1.0f, 0.0f};
  const std::vector<Case> cases = {
      {"zoom 0.25", {{30.3f, 20.7f}, 0.25f, 0.0f}, none},
      {"zoom 1", unit, none},
      {"zoom 1 panned", {{-337.0f, -151.5f}, 1.0f, 0.0f}, none},
      {"a stroke added on top", {{-337.0f, -151.5f}, 1.0f, 0.0f},
       [](Document& d) {
         Stroke s{.id = 900, .color = {20, 200, 90, 200}, .z = 1000.0};
         s.points = {{{400, 300}, 12}, {{700, 500}, 20}, {{900, 320}, 6}};
         d.layers[0].strokes.push_back(s);
       }},
      {"strokes removed and recoloured", {{-337.0f, -151.5f}, 1.0f, 0.0f},
       [](Document& d) {
         std::erase_if(d.layers[0].strokes, [](const Stroke& s) { return s.id % 5 == 0; });
         for (Stroke& s : d.layers[0].strokes) {
           if (s.color[3] == 255) s.color[0] = uint8_t(255 - s.color[0]);
         }
       }},
      {"panned back", unit, none},
      {"zoom 8", {{-6000.4f, -4000.1f}, 8.0f, 0.0f}, none},
      {"zoom 0.6 turned", {{300.0f, -100.0f}, 0.6f, 0.4f}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit(app.document);
    const std::vector<uint8_t> chunked = draw(app, c.view, true);
    app.stroke_textures = std::move(textures);
    const std::vector<uint8_t> textured = draw(app, c.view, true);
    textures = std::move(app.stroke_textures);
    EXPECT_EQ(textures->texture_count(), 1u);
    const Difference d = compare(chunked, textured);
    std::printf("%s: %zu of %zu channel values differ, largest difference %d\n", c.name,
                d.differing, chunked.size(), d.largest);
    EXPECT_LE(d.largest, 1);
  }
}

}  // namespace
}  // namespace morv
