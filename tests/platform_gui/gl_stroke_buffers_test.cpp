// Stroke chunks drawn on a real OpenGL context give the picture the canvas
// drew before it kept them on the device: the same document is drawn once
// with every mesh mapped on the CPU and once through the chunks, and the
// read-back pixels compared, at several zooms and a turned view. Strokes
// smoothed where they are drawn, and text over them, on a single-sampled
// window, look as they did on the editor's former 4× multisampled window. The
// toolkit's own draws after the chunks (same list and a later list) check
// that the callback hands the renderer its state back. Runs only when
// MORV_GL_TEST is set: the window test runs it under Xvfb, with the software
// driver loaded for the whole run so that the sanitizer build's leak checker
// can tell the driver's allocations from ours.
#include "platform/gui/gl_stroke_buffers.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/direct_drawing.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "backends/imgui_impl_opengl3.h"
#include "gl_context.hpp"
#include "imgui.h"
#include "platform/gui/frame_look.hpp"
#include "platform/gui/gl_stroke_textures.hpp"

namespace morv {
namespace {

constexpr int kWidth = 640, kHeight = 480;
// The canvas within the window, in pixels from the top left.
constexpr int kCanvasX0 = 20, kCanvasY0 = 10, kCanvasX1 = 620, kCanvasY1 = 470;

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

// Three short strokes apart, one translucent (bright, its colour beyond its
// alpha once premultiplied, or dark), and a translucent L of two strokes
// whose boxes cross at its corner, each seen in every view of the tests.
Document few_strokes(bool bright) {
  Document doc;
  doc.size = {2000, 1500};
  doc.layers = {Layer("a", 1)};
  const std::array<Vec2, 3> starts = {Vec2{350, 240}, Vec2{800, 600}, Vec2{600, 400}};
  for (uint64_t id = 1; id <= starts.size(); ++id) {
    Stroke s{.id = id,
             .color = id != 2  ? Rgba{uint8_t(40 * id), 30, 200, 255}
                      : bright ? Rgba{80, 30, 200, 140}
                               : Rgba{10, 0, 40, 140},
             .z = double(id)};
    for (int i = 0; i < 12; ++i) {
      s.points.push_back({starts[id - 1] + Vec2{17.0f * i, 9.0f * float(i % 4)}, 4.0f + 2.0f * i});
    }
    doc.layers[0].strokes.push_back(std::move(s));
  }
  const std::array<std::array<Vec2, 2>, 2> l_sides = {
      {{Vec2{420, 520}, Vec2{560, 520}}, {Vec2{560, 520}, Vec2{560, 640}}}};
  for (const auto& [a, b] : l_sides) {
    Stroke s{.id = doc.layers[0].strokes.size() + 1, .color = Rgba{0, 20, 10, 120}, .z = 10.0};
    for (int i = 0; i <= 8; ++i) s.points.push_back({a + (b - a) * (float(i) / 8.0f), 8.0f});
    doc.layers[0].strokes.push_back(std::move(s));
  }
  return doc;
}

// What a frame draws after the document.
enum class Over {
  // A straight-alpha rectangle on the same list and a triangle on a later
  // list: the renderer's state after the chunks' callbacks.
  Shapes,
  // Lines of the toolkit's text on a later list, from a point between pixels.
  Text,
};

// One frame: the document through the canvas painter (clipped), then what
// `over` says. The App's stroke textures, if any, draw its strokes. Without
// the device, the painter draws every mesh mapped on the CPU straight onto
// the window, unsmoothed.
std::vector<uint8_t> draw(const GlContext& gl, App& app, const ViewTransform& view, bool on_device,
                          Over over = Over::Shapes) {
  gl.begin_frame(kWidth, kHeight);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  {
    ImGuiPainter painter(list, on_device ? app.stroke_drawer : nullptr);
    app.canvas_rect = {{kCanvasX0, kCanvasY0}, {kCanvasX1, kCanvasY1}};
    ImGuiClippedPainter content(painter, app.canvas_rect.min, app.canvas_rect.max);
    draw_document_directly(app, content, view);
  }
  if (over == Over::Text) {
    ImGui::GetForegroundDrawList()->AddText(ImVec2(60.4f, 380.7f), IM_COL32(20, 20, 30, 255),
                                            "Layer 2, 100 %\nStrokes : 400");
  } else {
    list->AddRectFilled(ImVec2(100, 100), ImVec2(300, 200), IM_COL32(255, 0, 0, 128));
    ImGui::GetForegroundDrawList()->AddTriangleFilled(ImVec2(400, 50), ImVec2(600, 80),
                                                      ImVec2(450, 400), IM_COL32(0, 0, 255, 100));
  }
  return gl.render_frame(kWidth, kHeight, {0.98f, 0.98f, 0.99f, 1.0f});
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
    // Smoothed as the chunks are: the device draws, the cache does not.
    std::unique_ptr<StrokeChunkCache> chunks = std::move(app.stroke_chunks);
    const std::vector<uint8_t> mapped = draw(gl, app, c.view, true);
    app.stroke_chunks = std::move(chunks);
    const std::vector<uint8_t> chunked = draw(gl, app, c.view, true);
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
  size_t compared = 0;
  size_t differing = 0;
  size_t beyond_rounding = 0;  // by more than 2
  int largest = 0;
};

// Over the canvas alone: past its edge the driver's scissor of a
// multisampled draw lets the chunks' edge samples a pixel up and left of
// the clip, which the texture, drawn as one quad of the canvas, does not.
Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (int y = kCanvasY0; y < kCanvasY1; ++y) {
    const size_t row = size_t(kHeight - 1 - y) * kWidth;
    for (size_t i = (row + kCanvasX0) * 4; i < (row + kCanvasX1) * 4; ++i) {
      const int v = std::abs(int(a[i]) - int(b[i]));
      ++d.compared;
      d.differing += v != 0 ? 1 : 0;
      d.beyond_rounding += v > 2 ? 1 : 0;
      d.largest = std::max(d.largest, v);
    }
  }
  return d;
}

// Strokes drawn once into textures and kept there through pans, zooms,
// turns and edits give the picture the chunks drawn every frame give, on a
// window single-sampled as the editor's, to within the rounding of blending
// through a texture. The texture holds the mean of each pixel's samples,
// rounded, which is rounded again when blended over the window: ±2 where
// the window rounds the mean once. Beyond that, few values may differ more:
// a sample lying on an edge to the last bit of its position may fall on
// either side (the texture is drawn through a viewport moved by whole
// pixels), and where a stroke added on top meets an edge already in the
// texture, the samples of the old edge are gone. One value in 5,000 bounds
// those; a texture drawn with other samples than the window's, or with one
// sample, differs by more at every edge. Each of them moves a pixel by at
// most one sample's share (a quarter of the range) and the rounding, so no
// value may differ by more: a stroke missing from either picture changes
// the pixels it covers by its whole contrast, however few they are.
TEST(GlStrokeTextures, TexturesDrawTheSamePictureAsChunks) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  auto buffers = std::make_shared<GlStrokeBuffers>();
  ASSERT_TRUE(buffers->ready());
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  ASSERT_LE(samples, 1) << "the window is not single-sampled as the editor's";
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
  // The upper layer holds that stroke alone, and the lower layer nothing
  // near it: where an edge of a textured layer and an edge drawn over it
  // share a pixel, the chunks blend them sample by sample but the texture
  // holds only the mean of its samples, and the pictures differ by design.
  Stroke bright = app.document.layers[1].strokes[5];
  bright.color = {250, 240, 100, 120};
  app.document.layers[1].strokes = {bright};
  const auto box = [](const Stroke& s) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const StrokePoint& p : s.points) {
      x0 = std::min(x0, p.pos.x - p.width);
      y0 = std::min(y0, p.pos.y - p.width);
      x1 = std::max(x1, p.pos.x + p.width);
      y1 = std::max(y1, p.pos.y + p.width);
    }
    return std::array<float, 4>{x0, y0, x1, y1};
  };
  const std::array<float, 4> b = box(bright);
  std::erase_if(app.document.layers[0].strokes, [&](const Stroke& s) {
    const std::array<float, 4> a = box(s);
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  });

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
      {"a stroke added on top",
       {{-337.0f, -151.5f}, 1.0f, 0.0f},
       [](Document& d) {
         Stroke s{.id = 900, .color = {20, 200, 90, 200}, .z = 1000.0};
         s.points = {{{400, 300}, 12}, {{700, 500}, 20}, {{900, 320}, 6}};
         d.layers[0].strokes.push_back(s);
       }},
      {"strokes removed and recoloured",
       {{-337.0f, -151.5f}, 1.0f, 0.0f},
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
    const std::vector<uint8_t> chunked = draw(gl, app, c.view, true);
    app.stroke_textures = std::move(textures);
    // A texture past a frame's share is drawn over the next frames.
    std::vector<uint8_t> textured = draw(gl, app, c.view, true);
    while (app.stroke_textures->drawing()) textured = draw(gl, app, c.view, true);
    textures = std::move(app.stroke_textures);
    EXPECT_EQ(textures->texture_count(), 1u);
    const Difference d = compare(chunked, textured);
    std::printf("%s: %zu of %zu channel values differ, %zu by more than 2, largest difference %d\n",
                c.name, d.differing, d.compared, d.beyond_rounding, d.largest);
    EXPECT_LE(d.beyond_rounding, d.compared / 5000);
    EXPECT_LE(d.largest, (255 + 3) / 4 + 2);  // one sample of four, rounded up, and the rounding
  }
}

// A texture drawn anew in batches over frames, on a window single-sampled
// as the editor's, ends with the pixels one draw of all its strokes gives,
// to the bit: every sample blends the strokes in the same order. So does
// one whose batches start again for another view, or take a stroke added
// on top meanwhile, and one whose scratch was made ahead.
TEST(GlStrokeTextures, BatchesEndAsOneDraw) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  auto buffers = std::make_shared<GlStrokeBuffers>();
  ASSERT_TRUE(buffers->ready());
  auto device = std::make_shared<GlStrokeTextures>(buffers);
  ASSERT_TRUE(device->ready());
  const ViewTransform unit{{-300.0f, -200.5f}, 1.0f, 0.0f};
  const ViewTransform turned{{300.0f, -100.0f}, 0.6f, 0.4f};
  struct Case {
    const char* name;
    std::vector<ViewTransform> views;  // each for one frame, the last until whole
    bool add_stroke = false;           // on top, after the first frame
    bool prepared = false;             // on a device readied first
  };
  const std::vector<Case> cases = {
      {"the first picture", {unit}},
      {"another view", {unit, unit, turned}},
      {"another view twice", {unit, unit, {{0.0f, 0.0f}, 0.8f, 0.0f}, turned}},
      {"a stroke added meanwhile", {unit, unit, turned}, true},
      {"the scratch made ahead", {turned}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.textures = std::make_shared<FakeTextureStore>();
    app.stroke_drawer = buffers.get();
    app.document = many_strokes();
    app.document.layers.resize(1);
    for (Stroke& s : app.document.layers[0].strokes) {
      if (s.color[3] < 255) s.color = {uint8_t(s.color[0] / 4), 30, 60, s.color[3]};
    }
    const auto add = [](Document& d) {
      Stroke s{.id = 900, .color = {20, 200, 90, 200}, .z = 1000.0};
      s.points = {{{400, 300}, 12}, {{700, 500}, 20}, {{900, 320}, 6}};
      d.layers[0].strokes.push_back(s);
    };
    if (c.prepared) {
      // Every case before has left a spare scratch on the shared device.
      device = std::make_shared<GlStrokeTextures>(buffers);
      ASSERT_TRUE(device->ready());
    }
    app.stroke_textures =
        std::make_unique<StrokeTextureCache>(device, StrokeTextureShare{15000, 64});
    if (c.prepared) app.stroke_textures->prepare({kCanvasX0, kCanvasY0, kCanvasX1, kCanvasY1});
    std::vector<uint8_t> batched;
    int frames = 0;
    for (const ViewTransform& v : c.views) {
      batched = draw(gl, app, v, true);
      ++frames;
      if (c.add_stroke && frames == 2) add(app.document);
    }
    const ViewTransform last = c.views.back();
    while (app.stroke_textures->drawing()) {
      batched = draw(gl, app, last, true);
      ++frames;
    }
    EXPECT_GT(frames, int(c.views.size()) + 1) << "drawn in batches";
    app.stroke_textures =
        std::make_unique<StrokeTextureCache>(device, StrokeTextureShare{SIZE_MAX / 2, 64});
    const std::vector<uint8_t> at_once = draw(gl, app, last, true);
    EXPECT_FALSE(app.stroke_textures->drawing());
    const Difference d = compare(at_once, batched);
    EXPECT_EQ(d.differing, 0u) << "largest difference " << d.largest;
    app.stroke_textures.reset();
  }
}

// The window keeps its last picture while a frame would show the same:
// every write to a texture's pixels is counted, and a batch that only adds
// to its scratch writes none (the frames meanwhile need not be drawn).
TEST(GlStrokeTextures, WritesToTexturesAreCounted) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  ImGui::GetIO().DisplaySize = ImVec2(640.0f, 480.0f);
  auto buffers = std::make_shared<GlStrokeBuffers>();
  auto device = std::make_shared<GlStrokeTextures>(buffers);
  ASSERT_TRUE(device->ready());
  const CachedStrokeMesh mesh(StrokeMesh{{{10, 10}, {60, 12}, {20, 50}}, {0, 1, 2}});
  const RunStroke stroke{1, &mesh, Rgba{20, 20, 30, 255}};
  const PixelRect all{0, 0, 64, 64};
  const ViewTransform view{};
  uint64_t before = textures_written();
  const auto wrote = [&](const char* what) {
    const uint64_t now = textures_written();
    EXPECT_GT(now, before) << what;
    before = now;
  };
  const TextureHandle texture = device->create(64, 64);
  ASSERT_NE(texture, kNoTexture);
  wrote("made");
  const StrokeTextureTile tile{texture, 64, 64, 0, 0};
  device->draw(tile, all, true, {&stroke, 1}, view);
  wrote("drawn into");
  ASSERT_TRUE(device->begin_batches(5, tile));
  wrote("cleared for batches");
  device->draw_batch(5, tile, {&stroke, 1}, view, PixelRect{});
  EXPECT_EQ(textures_written(), before) << "a batch shown later";
  device->draw_batch(5, tile, {&stroke, 1}, view, all);
  wrote("a batch shown");
  device->end_batches(5);
  device->destroy(texture);
  wrote("freed");
}

// The strokes smoothed where they are drawn, and the toolkit's text over
// them, on the editor's single-sampled window, give the picture the
// editor's former 4× multisampled window gave to the same strokes drawn
// straight onto it, to within the rounding of the mean of a pixel's samples
// (taken by the driver there, by a shader here). Samples lying elsewhere
// within a pixel than the window's (where this driver keeps a
// framebuffer's rows the other way up from a window's) change edge pixels
// by one or two samples' share, and strokes drawn unsmoothed by more: the
// bound catches either.
TEST(GlSmoothedDraws, StrokesLookAsOnAMultisampledWindow) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  struct Case {
    const char* name;
    ViewTransform view;
  };
  const std::vector<Case> cases = {{"zoom 0.25", {{30.3f, 20.7f}, 0.25f, 0.0f}},
                                   {"zoom 1", {{-300.25f, -200.5f}, 1.0f, 0.0f}},
                                   {"zoom 0.6 turned", {{300.0f, -100.0f}, 0.6f, 0.4f}}};
  // Strokes over the whole page, and a few apart, whose runs hold only
  // their own pixels: a rectangle that missed a stroke's edge would leave
  // that edge out. Without a bright translucent stroke a run starts from
  // transparent samples, its mean blended over the window, rather than from
  // a copy of the window.
  const std::vector<Document> documents = {many_strokes(), few_strokes(true), few_strokes(false)};
  const char* const names[] = {"many", "few", "few, none bright"};
  const auto make_app = [](App& app, const std::shared_ptr<GlStrokeBuffers>& device,
                           const Document& doc) {
    app.textures = std::make_shared<FakeTextureStore>();
    app.stroke_drawer = device.get();
    app.document = doc;
  };
  std::vector<std::vector<uint8_t>> former;
  {
    GlContext gl(kWidth, kHeight, 4);
    ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    ASSERT_EQ(samples, 4);
    for (const Document& doc : documents) {
      App app;
      make_app(app, nullptr, doc);
      for (const Case& c : cases) former.push_back(draw(gl, app, c.view, false, Over::Text));
    }
  }
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  auto device = std::make_shared<GlStrokeBuffers>();
  ASSERT_TRUE(device->ready());
  for (size_t d = 0; d < documents.size(); ++d) {
    App app;
    make_app(app, device, documents[d]);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + ", " + names[d]);
      const std::vector<uint8_t>& before = former[d * cases.size() + i];
      app.stroke_chunks.reset();
      const Difference smoothed = compare(before, draw(gl, app, cases[i].view, true, Over::Text));
      const Difference plain = compare(before, draw(gl, app, cases[i].view, false, Over::Text));
      app.stroke_chunks = std::make_unique<StrokeChunkCache>(device);
      const Difference chunked = compare(before, draw(gl, app, cases[i].view, true, Over::Text));
      ASSERT_GT(app.stroke_chunks->chunk_count(), 0u);
      std::printf(
          "%s, %s: smoothed %zu of %zu values differ, %zu by more than 2, largest %d; "
          "as chunks largest %d; unsmoothed %zu, %zu, largest %d\n",
          cases[i].name, names[d], smoothed.differing, smoothed.compared, smoothed.beyond_rounding,
          smoothed.largest, chunked.largest, plain.differing, plain.beyond_rounding, plain.largest);
      const auto within = [](const Difference& diff) { return diff.largest <= 2; };
      EXPECT_TRUE(within(smoothed));
      EXPECT_TRUE(within(chunked));
      EXPECT_FALSE(within(plain)) << "the bound does not tell unsmoothed edges";
    }
  }
}

// What a smoothed run covers is not in its commands: two frames whose runs
// cover other rectangles show other pixels, and do not look alike.
TEST(GlSmoothedDraws, RunsRectanglesTellFramesApart) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  GlSmoothedDraws smoothed;
  const float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const auto look = [&](float right) {
    gl.begin_frame(kWidth, kHeight);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    GlSmoothedDraws::Bounds* run = smoothed.begin(list);
    EXPECT_NE(run, nullptr);
    if (run != nullptr) run->add({10.0f, 10.0f, right, 50.0f});
    list->AddTriangleFilled({12.0f, 12.0f}, {48.0f, 20.0f}, {20.0f, 48.0f},
                            IM_COL32(20, 20, 30, 255));
    smoothed.end(list, run);
    ImGui::Render();
    return look_of(*ImGui::GetDrawData(), clear);
  };
  const FrameLook narrow = look(50.0f);
  EXPECT_TRUE(narrow.comparable);
  EXPECT_TRUE(narrow.same_as(look(50.0f)));
  EXPECT_FALSE(narrow.same_as(look(60.0f)));
}

// A run's rectangles hold every draw added to it, however they are joined,
// and no more than kMaxRects of them; a short stroke and the page's thin
// outline stay a patch and four strips (their box, the whole page, cost
// every frame the fill and average of the page's pixels).
TEST(GlSmoothedDraws, ARunsRectanglesHoldItsDrawsAndLittleMore) {
  using Rect = GlSmoothedDraws::Rect;
  const auto inside = [](const Rect& a, const Rect& b) {
    return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1;
  };
  const auto area = [](const std::vector<Rect>& rects) {
    float sum = 0.0f;
    for (const Rect& r : rects) sum += (r.x1 - r.x0) * (r.y1 - r.y0);
    return sum;
  };
  {
    GlSmoothedDraws::Bounds outline;
    const std::vector<Rect> added = {{205, 421, 624, 483},
                                     {19, 175, 811, 177},
                                     {19, 669, 811, 671},
                                     {19, 176, 21, 670},
                                     {809, 176, 811, 670}};
    for (const Rect& r : added) outline.add(r);
    EXPECT_EQ(outline.rects().size(), 5u);
    EXPECT_LT(area(outline.rects()), 0.1f * 792.0f * 496.0f) << "a tenth of their box";
  }
  {
    // A stroke's pieces overlap along its path: they join.
    GlSmoothedDraws::Bounds path;
    for (int i = 0; i < 40; ++i) path.add({100.0f + 5.0f * i, 100, 112.0f + 5.0f * i, 112});
    ASSERT_EQ(path.rects().size(), 1u);
    EXPECT_FLOAT_EQ(area(path.rects()), 207.0f * 12.0f);
  }
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(0.0f, 1000.0f), size(0.5f, 150.0f);
  for (int trial = 0; trial < 50; ++trial) {
    GlSmoothedDraws::Bounds bounds;
    std::vector<Rect> added;
    for (int i = 0; i < 1 + trial; ++i) {
      const float x = at(rng), y = at(rng);
      added.push_back({x, y, x + size(rng), y + size(rng)});
      bounds.add(added.back());
    }
    ASSERT_LE(bounds.rects().size(), GlSmoothedDraws::Bounds::kMaxRects);
    for (const Rect& r : added) {
      EXPECT_TRUE(std::any_of(bounds.rects().begin(), bounds.rects().end(),
                              [&](const Rect& k) { return inside(r, k); }))
          << "trial " << trial << ": a draw lies outside the run's rectangles";
    }
  }
}

}  // namespace
}  // namespace morv
