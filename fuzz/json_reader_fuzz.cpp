// libFuzzer target of the stored-JSON readers, the whole document included. Every input goes to the
// skipper and to each reader; whatever reads is written back, read again and
// written again, and the second and third writes must agree (the first write
// may differ: a number beyond the float range reads as infinity and is
// written as 0).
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
  return 0;
}
