// SVG import of ImageMagick's logo (gzip, about 1,170 paths, texts) against
// a bare XML parse of the same inflated bytes in the same run: the import
// should stay within ten times the parse.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "io/svg/svg_parse.hpp"
#include "io/svg_import.hpp"

namespace morv {
namespace {

constexpr const char* kLogo = "/usr/share/icons/hicolor/scalable/apps/display-im6.q16.svgz";

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string inflate_all(const std::string& gz) {
  z_stream z{};
  inflateInit2(&z, 16 + MAX_WBITS);
  std::string out;
  char buffer[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

void BM_SvgImportLogo(benchmark::State& state) {
  const std::string bytes = read_file(kLogo);
  if (bytes.empty()) {
    state.SkipWithError("imagemagick's logo is not installed");
    return;
  }
  for (auto _ : state) {
    auto document =
        import_svg_bytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_SvgImportLogo)->Unit(benchmark::kMillisecond);

// The same import from the inflated text: the parse below reads that text,
// so this is the figure to hold against it.
void BM_SvgImportLogoInflated(benchmark::State& state) {
  const std::string text = inflate_all(read_file(kLogo));
  if (text.empty()) {
    state.SkipWithError("imagemagick's logo is not installed");
    return;
  }
  for (auto _ : state) {
    auto document = import_svg_bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_SvgImportLogoInflated)->Unit(benchmark::kMillisecond);

// The first half of the import alone, the tree of paths and texts read from
// the inflated text: the rest of the import's time is curve sampling and the
// strokes.
void BM_SvgTreeLogoInflated(benchmark::State& state) {
  const std::string text = inflate_all(read_file(kLogo));
  if (text.empty()) {
    state.SkipWithError("imagemagick's logo is not installed");
    return;
  }
  for (auto _ : state) {
    auto tree = svg::parse_svg({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_SvgTreeLogoInflated)->Unit(benchmark::kMillisecond);

void BM_SvgXmlParseLogo(benchmark::State& state) {
  const std::string text = inflate_all(read_file(kLogo));
  if (text.empty()) {
    state.SkipWithError("imagemagick's logo is not installed");
    return;
  }
  for (auto _ : state) {
    pugi::xml_document xml;
    auto result = xml.load_buffer(text.data(), text.size(),
                                  pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_SvgXmlParseLogo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
