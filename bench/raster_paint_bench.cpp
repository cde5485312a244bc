// Pixel brush strokes through the real canvas handlers (press, 120 drag
// frames along a 3,000-pixel diagonal, release) on a 4096 × 4096 layer whose
// tiles hold opaque photo-like pixels; brush width 40, hardness 0.8.
//   RasterPaint/PixelStroke        — all 256 tiles present;
//   RasterPaint/PixelStrokeSparse  — only the tiles under the path present
//                                    (nothing in a stroke may scale with the layer);
//   RasterPaint/FrameCompose       — one painting frame's document work: one
//                                    segment, then compose_document on a warm cache;
//   RasterPaint/WideDab            — one dab of a width-2000 brush (hardness 0.5)
//                                    through the canvas's dab action; "dabs_per_s".
// Counters: dabs and touched tiles per stroke, and "x_memcpy", the stroke's
// time over a memcpy of the touched tiles' bytes (best of 5, same run),
// both in thread CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/document_text.hpp"
#include "app/gestures/raster_painting.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

// The thread's CPU time in ms: the machine may be shared, and a stroke and
// the copy it is compared with must be timed alike.
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

constexpr int32_t kSide = 4096;
constexpr int kFrames = 120;
constexpr float kWidth = 40.0f;
const Vec2 kFrom{500.0f, 500.0f};
// 3,000 pixels along the diagonal.
const Vec2 kTo{500.0f + 2121.32f, 500.0f + 2121.32f};

// Smooth gradients with some fine grain: what a photo's tile looks like to
// the dab loops (every pixel opaque, no two tiles alike).
void fill_photo_tile(Tile& tile, TileKey key) {
  for (int32_t y = 0; y < kTileSize; ++y) {
    for (int32_t x = 0; x < kTileSize; ++x) {
      const int32_t gx = key.tx * kTileSize + x;
      const int32_t gy = key.ty * kTileSize + y;
      uint8_t* px = tile.bytes.data() + tile_offset(x, y);
      const uint32_t grain =
          ((static_cast<uint32_t>(gx) * 73856093u) ^ (static_cast<uint32_t>(gy) * 19349663u)) & 15u;
      px[0] = static_cast<uint8_t>((gx / 17 + grain) & 255);
      px[1] = static_cast<uint8_t>((gy / 19 + grain * 2) & 255);
      px[2] = static_cast<uint8_t>(((gx + gy) / 37) & 255);
      px[3] = 255;
    }
  }
}

Vec2 path_point(int i) {
  const float t = static_cast<float>(i) / kFrames;
  return {kFrom.x + (kTo.x - kFrom.x) * t, kFrom.y + (kTo.y - kFrom.y) * t};
}

// The tiles the stroke's dabs may touch.
std::set<TileKey> path_tiles() {
  std::set<TileKey> keys;
  for (const Vec2& p : segment_points(kFrom, kTo, 1.0f)) {
    for (const TileKey& k : dab_tile_keys(p.x, p.y, kWidth * 0.5f)) keys.insert(k);
  }
  return keys;
}

void build_layer(App& app, bool sparse) {
  app.document.size = {kSide, kSide};
  app.tool = Tool::PixelBrush;
  app.brush_width = kWidth;
  app.hardness = 0.8f;
  app.current_color = {200, 40, 40, 255};
  Raster& raster = app.document.layers[0].raster;
  const std::set<TileKey> under_path = path_tiles();
  for (int32_t ty = 0; ty < kSide / kTileSize; ++ty) {
    for (int32_t tx = 0; tx < kSide / kTileSize; ++tx) {
      const TileKey key{tx, ty};
      if (sparse && !under_path.contains(key)) continue;
      fill_photo_tile(raster.tile_for_write(key), key);
    }
  }
}

// One whole stroke through the routing; returns its dab count.
int64_t run_stroke(App& app) {
  const ViewTransform view;
  CanvasResponse press;
  press.hovered = press.drag_started = press.dragged = press.pointer_down = true;
  press.interact_pos = press.hover_pos = press.press_origin = kFrom;
  route_canvas_pointer(app, press, {}, view);
  int64_t dabs = 1;
  const float r = kWidth * 0.5f;
  for (int i = 1; i <= kFrames; ++i) {
    CanvasResponse drag;
    drag.hovered = drag.dragged = drag.pointer_down = true;
    drag.interact_pos = drag.hover_pos = path_point(i);
    route_canvas_pointer(app, drag, {}, view);
    dabs += static_cast<int64_t>(segment_points(path_point(i - 1), path_point(i), 0.3f * r).size());
  }
  CanvasResponse release;
  release.hovered = release.drag_stopped = true;
  release.interact_pos = release.hover_pos = kTo;
  route_canvas_pointer(app, release, {}, view);
  return dabs;
}

double memcpy_ms(const Raster& raster, const std::set<TileKey>& keys) {
  std::vector<uint8_t> dst(keys.size() * kTileBytes);
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const double t0 = cpu_ms();
    size_t at = 0;
    for (const TileKey& k : keys) {
      if (const Tile* tile = raster.find_tile(k))
        std::memcpy(dst.data() + at, tile->bytes.data(), kTileBytes);
      at += kTileBytes;
    }
    benchmark::DoNotOptimize(dst.data());
    best = std::min(best, cpu_ms() - t0);
  }
  return best;
}

void stroke_benchmark(benchmark::State& state, bool sparse) {
  App app;
  build_layer(app, sparse);
  const std::set<TileKey> touched = path_tiles();
  const double copy_ms = memcpy_ms(app.document.layers[0].raster, touched);
  int64_t dabs = 0;
  double total_ms = 0;
  for (auto _ : state) {
    const double t0 = cpu_ms();
    dabs = run_stroke(app);
    total_ms += cpu_ms() - t0;
    state.PauseTiming();
    app.undo();  // the same pixels for every stroke, and the history stays small
    app.history.redo_list.clear();
    state.ResumeTiming();
  }
  const double ms = total_ms / static_cast<double>(state.iterations());
  state.counters["dabs"] = static_cast<double>(dabs);
  state.counters["touched_tiles"] = static_cast<double>(touched.size());
  state.counters["ms_per_stroke"] = ms;
  state.counters["us_per_dab"] = ms * 1000.0 / static_cast<double>(dabs);
  state.counters["x_memcpy"] = ms / copy_ms;
}

void BM_PixelStroke(benchmark::State& state) { stroke_benchmark(state, false); }
BENCHMARK(BM_PixelStroke)->Name("RasterPaint/PixelStroke")->Unit(benchmark::kMillisecond);

void BM_PixelStrokeSparse(benchmark::State& state) { stroke_benchmark(state, true); }
BENCHMARK(BM_PixelStrokeSparse)
    ->Name("RasterPaint/PixelStrokeSparse")
    ->Unit(benchmark::kMillisecond);

// What the canvas does for one painting frame: a segment raises the
// revision, and the composite is rebuilt for the tiles it wrote.
void BM_FrameCompose(benchmark::State& state) {
  App app;
  build_layer(app, false);
  app.document.layers[0].opacity = 0.99f;  // composited, not drawn directly
  CompositorCache cache;
  const TextContext text = document_text(app);
  compose_document(cache, text, app.document, std::nullopt, Rgb{250, 250, 252});
  begin_raster_stroke(app, Tool::PixelBrush, PaintKind::PixelBrush);
  int i = 0;
  for (auto _ : state) {
    const Vec2 a = path_point(i % kFrames);
    const Vec2 b = path_point(i % kFrames + 1);
    ++i;
    paint_pixel_segment(app, a, b, false);
    auto image = compose_document(cache, text, app.document, std::nullopt, Rgb{250, 250, 252});
    benchmark::DoNotOptimize(image);
  }
  commit_raster_stroke(app);
}
BENCHMARK(BM_FrameCompose)->Name("RasterPaint/FrameCompose")->Unit(benchmark::kMillisecond);

// A very wide brush: each dab covers about 3 million pixels over 64 tiles.
void BM_WideDab(benchmark::State& state) {
  App app;
  build_layer(app, false);
  app.brush_width = 2000.0f;
  app.hardness = 0.5f;
  const Vec2 centre{2048.0f, 2048.0f};
  std::set<TileKey> touched;
  for (const TileKey& k : dab_tile_keys(centre.x, centre.y, 1000.0f)) touched.insert(k);
  const double copy_ms = memcpy_ms(app.document.layers[0].raster, touched);
  double total_ms = 0;
  for (auto _ : state) {
    begin_raster_stroke(app, Tool::PixelBrush, PaintKind::PixelBrush);
    const double t0 = cpu_ms();
    paint_pixel_dab(app, centre, false);
    total_ms += cpu_ms() - t0;
    state.PauseTiming();
    commit_raster_stroke(app);
    app.undo();
    app.history.redo_list.clear();
    state.ResumeTiming();
  }
  const double ms = total_ms / static_cast<double>(state.iterations());
  state.counters["ms_per_dab"] = ms;
  state.counters["dabs_per_s"] = 1000.0 / ms;
  state.counters["touched_tiles"] = static_cast<double>(touched.size());
  state.counters["x_memcpy"] = ms / copy_ms;
}
BENCHMARK(BM_WideDab)->Name("RasterPaint/WideDab")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
