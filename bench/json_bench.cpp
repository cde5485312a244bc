// Writing and reading whole documents of 12, 25 and 50 MB through the real
// document writer and reader: about 90 % embedded base64 pixels, the rest
// stroke records with thousands of points. Bytes per second are reported both
// ways; the three sizes show how time grows with size.
//
// On machines where fresh memory is slow to map, the first touch of the output
// buffer and of the strings read dominates; GLIBC_TUNABLES=glibc.malloc.
// mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296 keeps the
// memory between iterations and shows the JSON code's own throughput.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "format/document_json.hpp"

namespace morv {
namespace {

constexpr size_t kLayers = 10;
constexpr size_t kPointsPerStroke = 2000;

Document make_document(size_t total_bytes) {
  std::mt19937 rng(7);
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t per_layer = total_bytes / kLayers;
  std::uniform_real_distribution<float> coord(0.0f, 4096.0f);
  Document doc;
  doc.size = {4096, 4096};
  for (size_t i = 0; i < kLayers; ++i) {
    Layer layer("Layer " + std::to_string(i + 1), i + 1);
    std::string png(per_layer * 9 / 10 / 4 * 4, '\0');
    for (char& c : png) c = kBase64[rng() % 64];
    layer.raster_png = std::move(png);
    // A point writes about 40 bytes compact.
    const size_t strokes = std::max<size_t>(1, per_layer / 10 / (kPointsPerStroke * 40));
    for (size_t s = 0; s < strokes; ++s) {
      Stroke stroke{.id = i * 1000 + s,
                    .color = {10, 20, 30, 255},
                    .base_width = 6.5f,
                    .z = static_cast<double>(s)};
      for (size_t p = 0; p < kPointsPerStroke; ++p) {
        stroke.points.push_back({{coord(rng), coord(rng)}, coord(rng) / 100.0f});
      }
      layer.strokes.push_back(std::move(stroke));
    }
    doc.layers.push_back(std::move(layer));
  }
  doc.next_layer_id = kLayers + 1;
  return doc;
}

void BM_DocumentWrite(benchmark::State& state) {
  const Document doc = make_document(static_cast<size_t>(state.range(0)) << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = write_document_json(doc, Layout::Compact);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_DocumentWrite)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_DocumentRead(benchmark::State& state) {
  const std::string text = write_document_json(
      make_document(static_cast<size_t>(state.range(0)) << 20), Layout::Compact);
  for (auto _ : state) {
    auto doc = read_document_json(text);
    if (!doc.ok()) {
      state.SkipWithError(doc.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(doc.value().layers.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DocumentRead)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
