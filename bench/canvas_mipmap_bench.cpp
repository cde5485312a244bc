// Canvas frames on the device at a fitted zoom, where the page is read
// through its mipmaps: a 4096² page drawn at the zoom that fits it in an
// 1100 × 760 window. The reference is the frame with nothing changed; an
// editing frame first writes one dab's rectangle (64², somewhere else each
// time) and brings the smaller levels up to date, over that rectangle as the
// texture store does, and over the whole page as the earlier code did. Each
// frame ends with glFinish, so the driver's work (on its own threads) is
// inside it, and the times are wall-clock. Needs an X
// display with OpenGL 3.3 (Xvfb, LIBGL_ALWAYS_SOFTWARE=1 for the software
// driver); skipped without one.
//
// Placing a 4096² photograph: the canvas frames from the one that first
// draws it to the one that shows it, on the device, each drawn when one is
// asked for, as the editor's loop does. "longest_ms" is the longest of
// those frames, "frames" their count; the storage of the texture's levels
// is made on the store's own thread, or by the first frame as before that
// ("StorageHere"); the whole upload (one frame premultiplying, writing and
// filtering all 64 MB) is the same code with a frame's share of writes no
// picture exceeds.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/image_textures.hpp"
#include "render/recording_painter.hpp"

#include "backends/imgui_impl_opengl3.h"
#include "platform_gui/gl_context.hpp"
#include "imgui.h"
#include "platform/gui/gl_texture_store.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
constexpr int kWindowWidth = 1100, kWindowHeight = 760;
constexpr int32_t kDab = 64;

class DeviceCanvas {
 public:
  DeviceCanvas() {
    if (!gl_.ok()) return;
    ImGui::GetIO().DisplaySize = ImVec2(float(kWindowWidth), float(kWindowHeight));
    generate_mipmap_ =
        reinterpret_cast<void (*)(GLenum)>(SDL_GL_GetProcAddress("glGenerateMipmap"));
    store_ = std::make_unique<GlTextureStore>();
    // Smooth gradients under fine noise, like a photograph.
    pixels_.resize(size_t(kSide) * kSide * 4);
    uint32_t state = 0x9e3779b9u;
    for (uint32_t y = 0; y < kSide; ++y) {
      for (uint32_t x = 0; x < kSide; ++x) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        uint8_t* p = &pixels_[(size_t(y) * kSide + x) * 4];
        p[0] = uint8_t((x >> 4) + (state & 15));
        p[1] = uint8_t((y >> 4) + ((state >> 4) & 15));
        p[2] = uint8_t(((x + y) >> 5) + ((state >> 8) & 15));
        p[3] = 255;
      }
    }
    const auto info = store_->upload("composite", kSide, kSide, pixels_, SourceAlpha::Premultiplied,
                                     TextureFiltering::LinearMipmaps);
    if (info) texture_ = info->handle;
  }
  ~DeviceCanvas() {
    store_.reset();
  }
  DeviceCanvas(const DeviceCanvas&) = delete;
  DeviceCanvas& operator=(const DeviceCanvas&) = delete;

  bool updates_ok() const { return updates_ok_; }
  bool ready() const { return gl_.ok() && texture_ != kNoTexture && generate_mipmap_ != nullptr; }

  // One dab's rectangle written, walking over the page from frame to frame.
  void write_dab() {
    const int32_t x = 100 + (step_ * 97) % 3800, y = 120 + (step_ * 61) % 3800;
    ++step_;
    for (int32_t row = y; row < y + kDab; ++row) {
      for (int32_t col = x; col < x + kDab; ++col) {
        uint8_t* p = &pixels_[(size_t(row) * kSide + size_t(col)) * 4];
        p[0] = uint8_t(p[0] + 40);
      }
    }
    updates_ok_ =
        store_->update("composite", {x, y, x + kDab, y + kDab}, pixels_, kSide).ok() && updates_ok_;
  }
  void refresh_over_rectangle() { store_->refresh_mipmaps("composite"); }
  void refresh_whole() {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    generate_mipmap_(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  void draw() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    const float zoom = float(kWindowHeight - 40) / float(kSide);
    const ImVec2 origin((kWindowWidth - kSide * zoom) / 2, 20.0f);
    ImGui::GetBackgroundDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)), origin,
        ImVec2(origin.x + kSide * zoom, origin.y + kSide * zoom));
    ImGui::Render();
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
  }

 private:
  // First, so that it ends after everything drawn with it.
  GlContext gl_{kWindowWidth, kWindowHeight};
  void (*generate_mipmap_)(GLenum) = nullptr;
  std::unique_ptr<GlTextureStore> store_;
  std::vector<uint8_t> pixels_;
  TextureHandle texture_ = kNoTexture;
  int32_t step_ = 0;
  bool updates_ok_ = true;
};

void CanvasMipmaps_FittedFrameNothingChanged(benchmark::State& state) {
  DeviceCanvas canvas;
  if (!canvas.ready()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  canvas.draw();
  for (auto _ : state) canvas.draw();
}
BENCHMARK(CanvasMipmaps_FittedFrameNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void CanvasMipmaps_FittedFrameAfterADab(benchmark::State& state) {
  DeviceCanvas canvas;
  if (!canvas.ready()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  canvas.draw();
  for (auto _ : state) {
    canvas.write_dab();
    canvas.refresh_over_rectangle();
    canvas.draw();
  }
  if (!canvas.updates_ok()) state.SkipWithError("an update was refused");
}
BENCHMARK(CanvasMipmaps_FittedFrameAfterADab)->Unit(benchmark::kMillisecond)->UseRealTime();

void CanvasMipmaps_FittedFrameAfterADabWholeRebuild(benchmark::State& state) {
  DeviceCanvas canvas;
  if (!canvas.ready()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  canvas.draw();
  for (auto _ : state) {
    canvas.write_dab();
    canvas.refresh_whole();
    canvas.draw();
  }
  if (!canvas.updates_ok()) state.SkipWithError("an update was refused");
}
BENCHMARK(CanvasMipmaps_FittedFrameAfterADabWholeRebuild)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The editor's store but for the storage of a large picture, made by the
// frame that asks for it.
class StorageHereStore final : public TextureStore {
 public:
  Result<TextureInfo> upload(std::string_view name, uint32_t width, uint32_t height,
                             std::span<const uint8_t> rgba, SourceAlpha alpha,
                             TextureFiltering filtering) override {
    return store_.upload(name, width, height, rgba, alpha, filtering);
  }
  Result<void> update(std::string_view name, PixelRect rect, std::span<const uint8_t> image,
                      uint32_t image_width) override {
    return store_.update(name, rect, image, image_width);
  }
  Result<TextureInfo> allocate(std::string_view name, uint32_t width, uint32_t height,
                               TextureFiltering filtering) override {
    return store_.allocate(name, width, height, filtering);
  }
  Result<TextureInfo> allocate_later(std::string_view name, uint32_t width, uint32_t height,
                                     TextureFiltering filtering) override {
    return store_.allocate(name, width, height, filtering);
  }
  bool storage_ready(std::string_view name) override { return store_.storage_ready(name); }
  void refresh_mipmaps(std::string_view name) override { store_.refresh_mipmaps(name); }
  std::optional<TextureInfo> find(std::string_view name) const override {
    return store_.find(name);
  }
  void release(std::string_view name) override { store_.release(name); }
  void rename(std::string_view from, std::string_view to) override { store_.rename(from, to); }

 private:
  GlTextureStore store_;
};

enum class Placing : uint8_t { Banded, BandedStorageHere, WholeUpload };

// Until a frame is asked for, or a few seconds.
void wait_for_repaint() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seconds_until_repaint() > 0.0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  clear_due_repaints();
}

void place_picture(benchmark::State& state, Placing placing) {
  GlContext gl{kWindowWidth, kWindowHeight};
  if (!gl.ok()) {
    state.SkipWithError("no OpenGL 3.3 display");
    return;
  }
  App app;
  app.document = Document{};
  app.document.size = {kSide, kSide};
  app.document.layers = {Layer("photo", 1)};
  app.document.active_layer = 1;
  if (placing == Placing::BandedStorageHere) {
    app.textures = std::make_shared<StorageHereStore>();
  } else {
    app.textures = std::make_shared<GlTextureStore>();
  }
  if (placing == Placing::WholeUpload) app.compositor_cache.upload_piece_bytes = UINT64_MAX;
  // Opaque but for a strip at the bottom, as a cut-out's edge would be.
  std::vector<uint8_t> bytes(size_t(kSide) * kSide * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
  for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = i > bytes.size() - kSide * 64 ? 128 : 255;
  const SharedPixels pixels = make_pixels(kSide, kSide, std::move(bytes));
  test::RecordingPainter frame, content;
  const float zoom = float(kWindowHeight - 40) / float(kSide);
  const ViewTransform view{{20, 20}, zoom, 0.0f};
  // The first frame of an App sets up its text services: not the picture's.
  draw_document_content(app, frame, content, view, 0.0, 0.0);
  glFinish();
  double longest = 0.0;
  int frames = 0;
  uint64_t id = 1;
  for (auto _ : state) {
    app.document.layers[0].images = {
        ImageItem{.id = id, .pos = {0, 0}, .size = {float(kSide), float(kSide)}, .pixels = pixels}};
    frames = 0;
    request_repaint();
    do {
      wait_for_repaint();
      const auto start = std::chrono::steady_clock::now();
      frame.meshes.clear();
      content.meshes.clear();
      draw_document_content(app, frame, content, view, 0.0, 0.0);
      glFinish();
      longest = std::max(
          longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      ++frames;
    } while (!app.image_texture_cache.contains(id) && frames < 1000);
    clear_image_textures(app);
    ++id;
  }
  state.counters["longest_ms"] = longest * 1000.0;
  state.counters["frames"] = frames;
}

void CanvasPlacePicture_Banded(benchmark::State& state) { place_picture(state, Placing::Banded); }
BENCHMARK(CanvasPlacePicture_Banded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CanvasPlacePicture_BandedStorageHere(benchmark::State& state) {
  place_picture(state, Placing::BandedStorageHere);
}
BENCHMARK(CanvasPlacePicture_BandedStorageHere)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void CanvasPlacePicture_WholeUpload(benchmark::State& state) {
  place_picture(state, Placing::WholeUpload);
}
BENCHMARK(CanvasPlacePicture_WholeUpload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace morv
