// The compositor on a 4096 × 4096 document of 10 raster layers with tiles
// everywhere (partly transparent), a mix of blend modes, one HueSaturation
// adjustment layer, a mask over the whole canvas and 200 strokes:
//   Compositor/FullFreshCache  — (a) a whole recomposition with a new cache;
//   Compositor/OneDab          — (b) one tile of a middle raster changed
//                                between two calls on a warm cache;
//   Compositor/Memcpy640MiB    — (c) a plain copy of the 10 layers' bytes;
//   Compositor/StrokeEnd       — (d) a 200-pixel vector stroke added to a
//                                middle layer (mask, no styles), warm cache;
//                                "x_one_dab" is its time over (b)'s, both
//                                measured inside this benchmark;
//   Compositor/FirstStrokeOnPhoto — (e) on ten 4096² photo layers drawn from
//                                their tiles, the same stroke added to the
//                                top one (which then needs an image),
//                                undone between rounds; "x_layer_memcpy" is
//                                its time over a copy of one layer's 64 MiB
//                                into fresh memory, measured in the same run.
// The "x_memcpy" counter is the time as a multiple of (c), measured in the
// same run. The blend benchmarks compare pixman's separable modes with ours.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "base/num.hpp"
#include "photo_document.hpp"
#include "platform/os/font_database_fc.hpp"
#include "render/blend.hpp"
#include "render/compositor.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

// Times compose_document, and blending on its own, against reference costs taken in the same
// process. The whole-document, dab and stroke-end runs share one lazily built document with its
// copy buffers, and edit it in place, so each must leave it in a state the others can use. An
// incremental run first composes once to warm its own cache, then times an edit together with the
// composition after it. The photo and blend runs build their own inputs and touch nothing shared.
// The counters come from clocks read inside the loops, apart from the library's own timing.
constexpr uint32_t kSide = 4096;
constexpr int kLayers = 10;

// The constructor makes the document before it measures the copy, so memcpy_ms is set by the time
// fixture() returns. The copy buffers stay allocated for the life of the process, 640 MiB for the
// sources and as much again for the targets.
struct Fixture {
  Document doc;
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  std::vector<std::vector<uint32_t>> copy_src, copy_dst;
  double memcpy_ms = 0;

  Fixture() {
    engine.set_fonts(fonts.definitions());
    build_document();
    measure_memcpy();
  }

  TextContext text() { return {engine, fonts}; }

  void build_document() {
    doc.size = {kSide, kSide};
    const BlendMode modes[kLayers] = {
        BlendMode::Normal,    BlendMode::Multiply,   BlendMode::Screen, BlendMode::Overlay,
        BlendMode::SoftLight, BlendMode::Difference, BlendMode::Normal, BlendMode::HardLight,
        BlendMode::Lighten,   BlendMode::ColorBurn};
    // A fixed seed puts the strokes in the same places on each run, so that times from separate
    // runs can be compared.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(0.0f, float(kSide));
    for (int l = 0; l < kLayers; ++l) {
      Layer layer("Layer", uint64_t(l + 1));
      layer.blend = modes[l];
      // Every tile present, each its own bytes: a colour field whose alpha
      // runs from transparent to opaque.
      for (int ty = 0; ty < int(kSide) / kTileSize; ++ty) {
        for (int tx = 0; tx < int(kSide) / kTileSize; ++tx) {
          Tile& tile = layer.raster.tile_for_write({tx, ty});
          for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
              // The sums wrap at 256: on layer 9, x = 100 in tile column 0 gives 280, stored as
              // 24. Adding tx and ty makes neighbouring tiles differ. The colours are not scaled
              // by the alpha.
              uint8_t* p = tile.bytes.data() + tile_offset(x, y);
              p[0] = uint8_t(x + l * 20 + tx);
              p[1] = uint8_t(y * 2 + l * 7 + ty);
              p[2] = uint8_t((x ^ y) + l * 13);
              // The bottom layer is opaque throughout. On the others alpha follows the diagonal: 0
              // at the tile's corner, 75 at x = 100, y = 50.
              p[3] = uint8_t(l == 0 ? 255 : (x + y) / 2);
            }
          }
        }
      }
      doc.layers.push_back(std::move(layer));
    }
    // A mask over the whole canvas on layer 4.
    Raster mask;
    // One tile is shared by every position of the mask, so the mask covers the canvas at the cost
    // of a single tile's bytes.
    auto mask_tile = std::make_shared<Tile>();
    for (size_t i = 0; i < kTileBytes; i += 4) {
      // The value rises by one every 1024 bytes, which is every 256 pixels in storage order.
      mask_tile->bytes[i] = uint8_t(i >> 10);
      mask_tile->bytes[i + 3] = 255;
    }
    for (int ty = 0; ty < int(kSide) / kTileSize; ++ty) {
      for (int tx = 0; tx < int(kSide) / kTileSize; ++tx) mask.put_tile({tx, ty}, mask_tile);
    }
    doc.layers[4].mask = std::move(mask);
    // 200 strokes: filled shapes, opaque ribbons and translucent strips.
    for (int s = 0; s < 200; ++s) {
      Stroke stroke;
      stroke.id = uint64_t(1000 + s);
      stroke.z = s;
      stroke.color =
          Rgba{uint8_t(s * 37), uint8_t(s * 91), uint8_t(s * 53), uint8_t(s % 3 == 2 ? 140 : 255)};
      const Vec2 c{coord(rng), coord(rng)};
      // s % 3 picks the kind: 0 is a fill, 1 an opaque ribbon, 2 a strip with alpha 140. That
      // makes 67, 67 and 66 of them.
      if (s % 3 == 0) {
        stroke.fill = true;
        for (int k = 0; k <= 6; ++k) {
          // k % 6 brings the seventh point back to angle 0, exactly onto the first, so the hexagon
          // of radius 120 is closed.
          const float a = float(k % 6) / 6.0f * kTwoPiF;
          stroke.points.push_back({c + Vec2{std::cos(a), std::sin(a)} * 120.0f, 1.0f});
        }
      } else {
        for (int k = 0; k < 20; ++k) {
          stroke.points.push_back(
              {c + Vec2{float(k) * 15.0f, std::sin(float(k)) * 40.0f}, 8.0f + float(k % 5)});
        }
      }
      // Twenty strokes go to each raster layer. This has to come before the adjustment layer is
      // inserted, or s % kLayers would pick other layers.
      doc.layers[size_t(s % kLayers)].strokes.push_back(std::move(stroke));
    }
    Layer adjust("Adjust", kLayers + 1);
    adjust.adjustment = Adjustment::HueSaturation{30.0f, 0.2f, 0.05f};
    // Inserting at index 7 moves raster layers 7 to 9 up to 8 to 10. Layers 0 to 6 keep their
    // places, so layers[4], which the dab and stroke runs edit, is still the masked SoftLight
    // layer.
    doc.layers.insert(doc.layers.begin() + 7, std::move(adjust));
  }

  // Keeps the fastest of five rounds, the one least disturbed by other work. The targets are
  // filled when they are made, so their memory has been written before the clock starts. One layer
  // is 4096 × 4096 × 4 bytes = 64 MiB, ten are 640 MiB.
  void measure_memcpy() {
    const size_t n = size_t{kSide} * kSide;
    for (int l = 0; l < kLayers; ++l) {
      copy_src.emplace_back(n, uint32_t(l));
      copy_dst.emplace_back(n, 0u);
    }
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int l = 0; l < kLayers; ++l) {
        std::memcpy(copy_dst[size_t(l)].data(), copy_src[size_t(l)].data(), n * 4);
      }
      // Makes the compiler treat the copied bytes as read, so it can't drop the copies.
      benchmark::ClobberMemory();
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    memcpy_ms = best;
  }
};

// Built on the first call, which the benchmarks make ahead of their timed loops, so the set-up is
// not in their times. Edits to the returned document are seen by every later caller.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Turns a summed time into a mean per run and a multiple of the set-up copy. The floor of 1 avoids
// dividing by zero when no round ran.
void report(benchmark::State& state, double total_ms, int64_t runs) {
  const double ms = total_ms / double(std::max<int64_t>(runs, 1));
  state.counters["ms"] = ms;
  state.counters["x_memcpy"] = ms / fixture().memcpy_ms;
}

void BM_Compositor_FullFreshCache(benchmark::State& state) {
  Fixture& f = fixture();
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    // A new cache each round, so nothing carries over from the last one. It is made before t0 and
    // destroyed after t1, so the "ms" counter leaves out both, while the library's time includes
    // them.
    CompositorCache cache;
    const auto t0 = std::chrono::steady_clock::now();
    auto image = compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image);
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++runs;
  }
  report(state, total, runs);
}
BENCHMARK(BM_Compositor_FullFreshCache)->Unit(benchmark::kMillisecond)->Iterations(3);

// (a) on one thread: the loops over layers and bands run one after the other.
void BM_Compositor_FullFreshCacheOneThread(benchmark::State& state) {
  // The limit holds while this object lives, so it must outlast the call below. It ends with the
  // function, and later benchmarks get their threads back.
  const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
  BM_Compositor_FullFreshCache(state);
}
BENCHMARK(BM_Compositor_FullFreshCacheOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Compositor_OneDab(benchmark::State& state) {
  Fixture& f = fixture();
  CompositorCache cache;
  // Fills the cache outside the loop; without it the first round would pay for a whole
  // composition.
  compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
  Raster& raster = f.doc.layers[4].raster;
  double total = 0;
  int64_t runs = 0;
  int step = 0;
  double upload_bytes = 0;
  for (auto _ : state) {
    // A dab of 9 × 9 pixels in one tile near the middle.
    const int x0 = 2000 + (step % 8) * 20, y0 = 2050;
    ++step;
    // The clock covers the pixel writes as well as the composition. x0 runs 2000, 2020 up to 2140
    // and then starts over, so dabs in a row don't overlap. They are never undone and stay in the
    // shared document.
    const auto t0 = std::chrono::steady_clock::now();
    for (int y = y0; y < y0 + 9; ++y) {
      for (int x = x0; x < x0 + 9; ++x) raster.blend_pixel(x, y, 0xff2040c0u, 0.5f);
    }
    auto image = compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image);
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++runs;
    // What the canvas writes into its texture: the changed rectangle.
    upload_bytes = 4.0 * image->changed.width() * image->changed.height();
  }
  report(state, total, runs);
  // Taken from the last round's changed rectangle, at 4 bytes a pixel: 256 × 256 would read 256
  // KiB.
  state.counters["upload_KiB"] = upload_bytes / 1024.0;
}
BENCHMARK(BM_Compositor_OneDab)->Unit(benchmark::kMillisecond)->Iterations(30);

// Mean time of the dab from BM_Compositor_OneDab, on the caller's cache. That cache must already
// hold this document, or the first round would count a full composition, and rounds must be above
// zero. Here the result is destroyed before the clock is read, so its release is counted.
double one_dab_ms(Fixture& f, CompositorCache& cache, int rounds) {
  Raster& raster = f.doc.layers[4].raster;
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    const int x0 = 2000 + (r % 8) * 20, y0 = 2050;
    const auto t0 = std::chrono::steady_clock::now();
    for (int y = y0; y < y0 + 9; ++y) {
      for (int x = x0; x < x0 + 9; ++x) raster.blend_pixel(x, y, 0xff2040c0u, 0.5f);
    }
    benchmark::DoNotOptimize(compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt));
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  return total / rounds;
}

void BM_Compositor_StrokeEnd(benchmark::State& state) {
  Fixture& f = fixture();
  CompositorCache cache;
  compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
  const double dab_ms = one_dab_ms(f, cache, 10);
  // Refers to the vector itself, so it stays valid when push_back moves the strokes.
  std::vector<Stroke>& strokes = f.doc.layers[4].strokes;
  Stroke stroke;
  stroke.z = 10000;
  stroke.color = Rgba{200, 40, 90, 255};
  for (int k = 0; k <= 20; ++k) stroke.points.push_back({Vec2{1800.0f + 10.0f * k, 1800.0f}, 8.0f});
  double total = 0;
  int64_t runs = 0;
  uint64_t id = 90000;
  double upload_bytes = 0;
  for (auto _ : state) {
    // Each round's id is new and lies above the document's own 1000 to 1199.
    stroke.id = ++id;
    const auto t0 = std::chrono::steady_clock::now();
    strokes.push_back(stroke);
    auto image = compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image);
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++runs;
    upload_bytes = 4.0 * image->changed.width() * image->changed.height();
    state.PauseTiming();
    // Taking the stroke out and composing again brings the cache back to the state without it.
    // Otherwise the next round would time a removal along with its addition. It also leaves the
    // shared document's strokes as they were.
    strokes.pop_back();
    compose_document(cache, f.text(), f.doc, std::nullopt, std::nullopt);
    state.ResumeTiming();
  }
  const double ms = total / double(std::max<int64_t>(runs, 1));
  state.counters["ms"] = ms;
  state.counters["one_dab_ms"] = dab_ms;
  state.counters["x_one_dab"] = ms / dab_ms;
  state.counters["upload_KiB"] = upload_bytes / 1024.0;
}
BENCHMARK(BM_Compositor_StrokeEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

// A copy of one 4096² layer image's bytes into memory just mapped, as a
// layer image made anew is: the least a whole render of it can cost.
double fresh_layer_copy_ms() {
  // The target is allocated inside the timed part, unlike in measure_memcpy, so getting fresh
  // memory counts too. Its release comes after the clock is read.
  const size_t n = size_t{kSide} * kSide;
  const PixelVector source(n, 0x80402010u);
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    PixelVector copy(n);
    std::memcpy(copy.data(), source.data(), n * 4);
    benchmark::DoNotOptimize(copy.data());
    best = std::min(
        best,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_Compositor_FirstStrokeOnPhoto(benchmark::State& state) {
  Document doc = bench::photo_document();
  TextEngine engine;
  FontRegistry fonts{std::make_unique<FontconfigDatabase>()};
  engine.set_fonts(fonts.definitions());
  const TextContext text{engine, fonts};
  CompositorCache cache;
  compose_document(cache, text, doc, std::nullopt, std::nullopt);
  Stroke stroke;
  stroke.id = 1;
  stroke.color = Rgba{200, 40, 90, 255};
  for (int k = 0; k <= 20; ++k) stroke.points.push_back({Vec2{1800.0f + 10.0f * k, 1800.0f}, 8.0f});
  std::vector<Stroke>& strokes = doc.layers.back().strokes;
  double total = 0;
  int64_t runs = 0;
  double upload_bytes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    strokes.push_back(stroke);
    auto image = compose_document(cache, text, doc, std::nullopt, std::nullopt);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image);
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++runs;
    upload_bytes = 4.0 * image->changed.width() * image->changed.height();
    state.PauseTiming();
    // Lets go of the result before the undoing composition, so the old image isn't held while the
    // next is made.
    image.reset();
    // Empties the whole list, which restores the start only because the top layer is expected to
    // begin without strokes.
    strokes.clear();
    compose_document(cache, text, doc, std::nullopt, std::nullopt);
    state.ResumeTiming();
  }
  const double ms = total / double(std::max<int64_t>(runs, 1));
  const double copy_ms = fresh_layer_copy_ms();
  state.counters["ms"] = ms;
  state.counters["layer_memcpy_ms"] = copy_ms;
  state.counters["x_layer_memcpy"] = ms / copy_ms;
  state.counters["upload_KiB"] = upload_bytes / 1024.0;
}
BENCHMARK(BM_Compositor_FirstStrokeOnPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Compositor_Memcpy640MiB(benchmark::State& state) {
  Fixture& f = fixture();
  const size_t n = size_t{kSide} * kSide;
  for (auto _ : state) {
    for (int l = 0; l < kLayers; ++l) {
      std::memcpy(f.copy_dst[size_t(l)].data(), f.copy_src[size_t(l)].data(), n * 4);
    }
    benchmark::ClobberMemory();
  }
  // The divisor behind "x_memcpy", shown beside this run's own time so that a drift since set-up
  // can be seen.
  state.counters["best_ms_at_setup"] = f.memcpy_ms;
}
BENCHMARK(BM_Compositor_Memcpy640MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Blend modes on 2048 × 2048 ---

constexpr uint32_t kBlendSide = 2048;

// Premultiplied noise, the same for the same seed. Scaling by a / 255 keeps each colour at or
// below alpha: a = 128 and a draw of 200 give 100, and blue is 64. Red is in the lowest byte and
// alpha in the highest, the layout of PIXMAN_a8b8g8r8.
PremulImage blend_source(uint32_t seed) {
  PremulImage image(kBlendSide, kBlendSide);
  std::mt19937 rng(seed);
  for (uint32_t& p : image.pixels) {
    const uint32_t a = rng() & 255, r = (rng() & 255) * a / 255, g = (rng() & 255) * a / 255;
    p = r | g << 8 | ((a / 2) << 16) | a << 24;
  }
  return image;
}

void run_pixman(benchmark::State& state, pixman_op_t op) {
  const PremulImage src = blend_source(1);
  PremulImage dst = blend_source(2);
  const int side = int(kBlendSide);
  // pixman works directly on these pixels and doesn't own them, so src and dst must outlive both
  // handles. The stride is in bytes, hence side * 4. The cast only satisfies the signature, as the
  // source is just read.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side,
                                               const_cast<uint32_t*>(src.pixels.data()), side * 4);
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side, dst.pixels.data(), side * 4);
  for (auto _ : state) {
    // Each round blends onto the result of the one before, so only the first sees the random
    // target. run_ours accumulates in the same way from the same seeds.
    pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, side, side);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}

void run_ours(benchmark::State& state, BlendMode mode) {
  const PremulImage src = blend_source(1);
  PremulImage dst = blend_source(2);
  for (auto _ : state) {
    composite_image(dst, src, dst.bounds(), mode, 1.0f);
    benchmark::ClobberMemory();
  }
}

// Defines and registers a pair of benchmarks under one name. The op and the mode must mean the
// same blend, or the two times can't be compared.
#define MORV_BLEND_BENCH(name, op, mode)                                  \
  void BM_Blend_Pixman_##name(benchmark::State& s) { run_pixman(s, op); } \
  BENCHMARK(BM_Blend_Pixman_##name)->Unit(benchmark::kMillisecond);       \
  void BM_Blend_Ours_##name(benchmark::State& s) { run_ours(s, mode); }   \
  BENCHMARK(BM_Blend_Ours_##name)->Unit(benchmark::kMillisecond);

MORV_BLEND_BENCH(Over, PIXMAN_OP_OVER, BlendMode::Normal)
MORV_BLEND_BENCH(Multiply, PIXMAN_OP_MULTIPLY, BlendMode::Multiply)
MORV_BLEND_BENCH(Screen, PIXMAN_OP_SCREEN, BlendMode::Screen)
MORV_BLEND_BENCH(Overlay, PIXMAN_OP_OVERLAY, BlendMode::Overlay)
MORV_BLEND_BENCH(Darken, PIXMAN_OP_DARKEN, BlendMode::Darken)
MORV_BLEND_BENCH(SoftLight, PIXMAN_OP_SOFT_LIGHT, BlendMode::SoftLight)
MORV_BLEND_BENCH(Difference, PIXMAN_OP_DIFFERENCE, BlendMode::Difference)
MORV_BLEND_BENCH(ColorDodge, PIXMAN_OP_COLOR_DODGE, BlendMode::ColorDodge)

}  // namespace
}  // namespace morv
