// Writing and reading a document-like JSON text of 12, 25 and 50 MB: about
// 90 % long base64 strings (embedded pixels), the rest stroke records with
// thousands of points. Bytes per second are reported both ways; the three
// sizes show that time grows linearly.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "format/record_reader.hpp"
#include "format/stroke_json.hpp"

namespace morv {
namespace {

// A layer-shaped record: the pixels string, the strokes, and one member that
// the reader does not know and skips.
struct BenchLayer {
  std::string name;
  std::vector<Stroke> strokes;
  std::string raster_png;
};

constexpr Field<BenchLayer> kBenchLayerFields[] = {
    {"name", Need::Required, [](JsonReader& r, BenchLayer& l) { return r.read_string(l.name); }},
    {"strokes", Need::Required,
     [](JsonReader& r, BenchLayer& l) { return read_strokes(r, l.strokes); }},
    {"raster_png", Need::Required,
     [](JsonReader& r, BenchLayer& l) { return r.read_string(l.raster_png); }},
};
constexpr RecordKind<BenchLayer> kBenchLayer{"struct BenchLayer", kBenchLayerFields};

bool read_bench_layer(JsonReader& r, BenchLayer& out) { return read_record(r, kBenchLayer, out); }

constexpr size_t kLayers = 10;
constexpr size_t kPointsPerStroke = 2000;

std::vector<BenchLayer> make_layers(size_t total_bytes) {
  std::mt19937 rng(7);
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t per_layer = total_bytes / kLayers;
  std::uniform_real_distribution<float> coord(0.0f, 4096.0f);
  std::vector<BenchLayer> layers(kLayers);
  for (size_t i = 0; i < kLayers; ++i) {
    BenchLayer& layer = layers[i];
    layer.name = "Layer " + std::to_string(i + 1);
    layer.raster_png.resize(per_layer * 9 / 10 / 4 * 4);
    for (char& c : layer.raster_png) c = kBase64[rng() % 64];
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
  }
  return layers;
}

void write_document(JsonWriter& w, const std::vector<BenchLayer>& layers) {
  w.begin_object();
  w.key("layers");
  w.begin_array();
  for (const BenchLayer& l : layers) {
    w.begin_object();
    w.key("name");
    w.string(l.name);
    w.key("strokes");
    write_strokes(w, l.strokes);
    w.key("raster_png");
    w.string(l.raster_png);
    w.key("unknown");
    w.begin_array();
    w.u64(1);
    w.string("skipped");
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

bool read_document(JsonReader& r, std::vector<BenchLayer>& out) {
  if (r.peek_value() != '{' || !r.enter()) return false;
  NestingGuard guard(r);
  std::string_view key;
  if (r.peek_value() != '"' || !r.read_key(key) || r.peek_value() != ':') return false;
  r.advance();
  if (!read_list(r, out, read_bench_layer)) return false;
  if (r.peek_value() != '}') return false;
  r.advance();
  return true;
}

void BM_JsonWrite(benchmark::State& state) {
  const auto layers = make_layers(static_cast<size_t>(state.range(0)) << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    JsonWriter w(out, Layout::Compact);
    write_document(w, layers);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_JsonWrite)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_JsonRead(benchmark::State& state) {
  std::string text;
  JsonWriter w(text, Layout::Compact);
  write_document(w, make_layers(static_cast<size_t>(state.range(0)) << 20));
  for (auto _ : state) {
    JsonReader r(text);
    std::vector<BenchLayer> layers;
    if (!read_document(r, layers) || !r.expect_end()) {
      state.SkipWithError(r.error().to_string().c_str());
      break;
    }
    benchmark::DoNotOptimize(layers.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_JsonRead)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
