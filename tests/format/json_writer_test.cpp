/*
 * Checks the exact text JsonWriter and the format functions on top of it produce, in compact and
 * pretty layout. Each case runs a small callback against a writer and compares the whole output,
 * so separators, indentation and key order are all fixed by the expected strings. Strings,
 * gradients, fills and empty containers are covered in turn.
 */
#include "format/json_writer.hpp"

#include <gtest/gtest.h>

#include "format/stroke_json.hpp"
#include "format/subtypes_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string_view in;
    const char* want;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string_view("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x0b", "\"\\u000b\""},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(escaped(c.in), c.want);
  }
}

Gradient black_to_white() {
  return Gradient{GradientKind::Linear,
                  {0, 0},
                  {100, 0},
                  {{0.0f, {0, 0, 0, 255}}, {1.0f, {255, 255, 255, 255}}}};
}

using test::written;

// Coordinates and stop offsets are floats and keep a fraction such as 0.0, while colour components
// are integers and have none.
TEST(JsonWriter, CompactGradient) {
  EXPECT_EQ(
      written(Layout::Compact, [](JsonWriter& w) { write_gradient_compact(w, black_to_white()); }),
      R"({"kind":"Linear","from":[0.0,0.0],"to":[100.0,0.0],"stops":[[0.0,[0,0,0,255]],[1.0,[255,255,255,255]]]})");
}

TEST(JsonWriter, PrettyGradientNestsEveryArray) {
  Gradient g = black_to_white();
  // One stop is enough to show the deepest nesting and keeps the expected text short.
  g.stops.resize(1);
  g.kind = GradientKind::Conic;
  const char* want = R"({
  "kind": "Conic",
  "from": [
    0.0,
    0.0
  ],
  "to": [
    100.0,
    0.0
  ],
  "stops": [
    [
      0.0,
      [
        0,
        0,
        0,
        255
      ]
    ]
  ]
})";
  EXPECT_EQ(written(Layout::Pretty, [&](JsonWriter& w) { write_gradient_pretty(w, g); }), want);
  // An empty list stays on one line as [] even in the pretty layout. Only the end of the output is
  // searched, since the rest is compared in full above.
  g.stops.clear();
  EXPECT_NE(written(Layout::Pretty, [&](JsonWriter& w) { write_gradient(w, g); })
                .find("\"stops\": []\n}"),
            std::string::npos);
}

TEST(JsonWriter, Fills) {
  const std::optional<LayerFill> none;
  const std::optional<LayerFill> solid(std::in_place, LayerFill::Solid{{255, 0, 0, 255}});
  Gradient g = black_to_white();
  g.stops.clear();
  // The outer key comes from the fill variant, while `kind` is written from the gradient itself. A
  // Radial fill may therefore hold a gradient that says Linear, and the writer does not reconcile
  // them.
  const std::optional<LayerFill> radial(std::in_place, LayerFill::Radial{g});
  auto fill = [](const std::optional<LayerFill>& f, Layout layout) {
    return written(layout, [&](JsonWriter& w) { write_layer_fill(w, f); });
  };
  EXPECT_EQ(fill(none, Layout::Compact), "null");
  EXPECT_EQ(fill(solid, Layout::Compact), R"({"Solid":[255,0,0,255]})");
  EXPECT_EQ(fill(radial, Layout::Compact),
            R"({"Radial":{"kind":"Linear","from":[0.0,0.0],"to":[100.0,0.0],"stops":[]}})");
  // The one-key object opens a level of its own.
  EXPECT_EQ(fill(radial, Layout::Pretty), R"({
  "Radial": {
    "kind": "Linear",
    "from": [
      0.0,
      0.0
    ],
    "to": [
      100.0,
      0.0
    ],
    "stops": []
  }
})");
}

TEST(JsonWriter, GradientFieldAndEmptyContainers) {
  const std::string out = written(Layout::Pretty, [](JsonWriter& w) {
    w.begin_object();
    // Writes the key together with its value; an absent gradient becomes null rather than being
    // left out.
    write_gradient_field_pretty(w, std::nullopt);
    w.key("list");
    w.begin_array();
    w.end_array();
    w.key("object");
    w.begin_object();
    w.end_object();
    w.end_object();
  });
  EXPECT_EQ(out, "{\n  \"gradient\": null,\n  \"list\": [],\n  \"object\": {}\n}");
}

}  // namespace
}  // namespace morv
