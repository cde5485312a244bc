// libFuzzer target of the settings file and of brush files. Whatever reads is
// written back and read again; the second and third writes must agree (the
// first may differ: a number beyond the float range reads as infinity and is
// written as 0).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "format/json_writer.hpp"
#include "prefs/settings_json.hpp"

namespace {

using namespace morv;

[[noreturn]] void fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "round trip fault (%s) on:\n%.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void settings_round_trip(std::string_view text) {
  auto first = deserialize_settings(text);
  if (!first) return;
  const std::string w1 = serialize_settings(*first);
  auto second = deserialize_settings(w1);
  if (!second) fault("written settings do not read", w1);
  const std::string w2 = serialize_settings(*second);
  auto third = deserialize_settings(w2);
  if (!third) fault("settings written twice do not read", w2);
  if (serialize_settings(*third) != w2) fault("settings writes differ", w2);
}

std::string write_brushes(const std::vector<BrushPreset>& presets) {
  std::string out;
  JsonWriter w(out, Layout::Pretty);
  w.begin_array();
  for (const BrushPreset& p : presets) write_brush_preset(w, p);
  w.end_array();
  return out;
}

void brush_file_round_trip(std::string_view text) {
  auto first = deserialize_brush_file(text);
  if (!first) return;
  const std::string w1 = write_brushes(*first);
  auto second = deserialize_brush_file(w1);
  if (!second) fault("written brushes do not read", w1);
  const std::string w2 = write_brushes(*second);
  auto third = deserialize_brush_file(w2);
  if (!third) fault("brushes written twice do not read", w2);
  if (write_brushes(*third) != w2) fault("brush writes differ", w2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  settings_round_trip(text);
  brush_file_round_trip(text);
  return 0;
}
