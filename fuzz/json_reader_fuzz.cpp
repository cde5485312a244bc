// libFuzzer target of the stored-JSON readers, the whole document included,
// with the open's reading that decodes pictures as it goes. Every input goes
// to the skipper and to each reader; whatever reads is written back, read
// again and written again, and the second and third writes must agree (the
// first write may differ: a number beyond the float range reads as infinity
// and is written as 0).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/document_json.hpp"
#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "format/record_reader.hpp"
#include "format/stroke_json.hpp"
#include "format/subtypes_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_pixels.hpp"

namespace {

using namespace morv;

[[noreturn]] void fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "round trip fault (%s) on:\n%.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

template <class T, class Write>
std::string write(const T& value, Layout layout, Write&& write_fn) {
  std::string out;
  JsonWriter w(out, layout);
  write_fn(w, value);
  return out;
}

template <class T, class Read, class Write>
void round_trip(std::string_view text, Read&& read, Write&& write_fn) {
  auto first = read_json_text<T>(text, read);
  if (!first.ok()) return;
  const std::string w1 = write(first.value(), Layout::Compact, write_fn);
  auto second = read_json_text<T>(w1, read);
  if (!second.ok()) fault("written text does not read", w1);
  const std::string w2 = write(second.value(), Layout::Pretty, write_fn);
  auto third = read_json_text<T>(w2, read);
  if (!third.ok()) fault("pretty text does not read", w2);
  if (!(third.value() == second.value())) fault("values differ", w2);
  if (write(third.value(), Layout::Pretty, write_fn) != w2) fault("writes differ", w2);
}

// The open's reading, whose layer pictures are decoded over the text's own
// bytes as the reader passes them, must read what the plain reader reads:
// a picture decoded there equals the plain text's decoding, one given back
// keeps the plain text byte for byte, and an error has the same text.
void decode_while_reading(std::string_view text) {
  const auto plain = read_document_json(text);
  std::string bytes(text);
  EarlyPixelDecoder pixels(std::span(bytes.data(), bytes.size()), uint64_t{256} << 20, {});
  auto early = read_document_json(bytes, nullptr, &pixels);
  if (early.ok() != plain.ok()) fault("the decoding reader reads otherwise", text);
  if (!early.ok()) {
    // Placed by the text as read, whatever the decodes wrote over it since.
    if (early.error() != plain.error()) fault("the error is placed otherwise", text);
    return;
  }
  pixels.finish(early.value());
  const auto same_pictures = [&](const std::vector<Layer>& made, const std::vector<Layer>& read) {
    if (made.size() != read.size()) fault("layers differ", text);
    for (size_t i = 0; i < made.size(); ++i) {
      const Layer& a = made[i];
      const Layer& b = read[i];
      if (a.raster_png.empty() && !b.raster_png.empty()) {
        auto decoded = raster_from_png_base64(b.raster_png, b.raster_origin);
        if (!decoded.ok() || !(decoded.value() == a.raster)) fault("raster differs", text);
      } else if (a.raster_png.str() != b.raster_png.str()) {
        fault("raster text not given back", text);
      }
      if (a.mask_png.empty() && !b.mask_png.empty()) {
        auto decoded = raster_from_png_base64(b.mask_png, b.mask_origin);
        if (!decoded.ok() || !a.mask || !(decoded.value() == *a.mask)) fault("mask differs", text);
      } else if (a.mask_png.str() != b.mask_png.str()) {
        fault("mask text not given back", text);
      }
    }
  };
  same_pictures(early.value().layers, plain.value().layers);
  if (early.value().frames.size() != plain.value().frames.size()) fault("frames differ", text);
  for (size_t f = 0; f < early.value().frames.size(); ++f) {
    same_pictures(early.value().frames[f].layers, plain.value().frames[f].layers);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    JsonReader r(text);
    if (r.skip_value()) (void)r.expect_end();
  }
  round_trip<std::vector<Stroke>>(text, read_strokes, write_strokes);
  round_trip<Gradient>(text, read_gradient, write_gradient);
  round_trip<std::optional<LayerFill>>(text, read_layer_fill, write_layer_fill);
  round_trip<std::optional<PenPath>>(text, read_pen_path, write_pen_path);
  round_trip<Rgb>(text, read_rgb, write_rgb);
  round_trip<Document>(text, read_document, [](JsonWriter& w, const Document& d) {
    w.out() += write_document_json(d, w.layout());
  });
  decode_while_reading(text);
  return 0;
}
