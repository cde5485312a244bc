/*
 * Checks the JSON form of the smaller values that strokes, layers and texts are built from:
 * gradients, fills, shadows, arcs, pen paths, colours and enum names. Malformed texts are matched
 * against the full error message and position, and well-formed ones against the value they should
 * give. The last test writes values in both layouts, reads them back and compares the two texts
 * with whitespace removed. Several of the read functions fill an optional, so for them null is a
 * valid value and not an error.
 */
#include "format/subtypes_json.hpp"

#include <gtest/gtest.h>

#include "format/record_reader.hpp"
#include "format/stroke_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;
using test::read_ok;

// The adapters discard the value and keep the bool, which is the shape ReadCase needs. The first
// three read into an optional and accept null; the other two read into a plain value.
bool any_gradient(JsonReader& r) {
  std::optional<Gradient> g;
  return read_optional_gradient(r, g);
}
bool any_fill(JsonReader& r) {
  std::optional<LayerFill> f;
  return read_layer_fill(r, f);
}
bool any_shadow(JsonReader& r) {
  std::optional<TextShadow> s;
  return read_text_shadow(r, s);
}
bool any_rgb(JsonReader& r) {
  Rgb c;
  return read_rgb(r, c);
}
bool any_format(JsonReader& r) {
  ExportFormat f;
  return read_export_format(r, f);
}

TEST(SubtypesJson, ReadErrors) {
  // Too few elements are reported at the closing bracket, but one too many at the extra element
  // itself: the 1 in the five-element gradient is column 26. A fill must be an object with exactly
  // one known variant, so a second key fails at the comma before it. Null is accepted for the
  // whole fill but not for the gradient inside a variant. Variant names are case-sensitive, hence
  // the error for `PNG`.
  check_reads({
      {"[]", any_gradient,
       "invalid length 0, expected struct Gradient with 4 elements at line 1 column 2"},
      {R"(["Linear",[0,0],[1,1]])", any_gradient,
       "invalid length 3, expected struct Gradient with 4 elements at line 1 column 22"},
      {R"(["Linear",[0,0],[1,1],[],1])", any_gradient, "trailing characters at line 1 column 26"},
      {"5", any_gradient, "invalid type: integer `5`, expected struct Gradient at line 1 column 1"},
      {R"({"kind":"Linear","from":[0,0],"to":[1,1],"stops":[[0.5]]})", any_gradient,
       "invalid length 1, expected a tuple of size 2 at line 1 column 55"},
      {R"({"kind":"Linear","from":[0,0],"to":[1,1],"stops":{}})", any_gradient,
       "invalid type: map, expected a sequence at line 1 column 50"},
      {R"("Solid")", any_fill,
       "invalid type: unit variant, expected newtype variant at line 1 column 7"},
      {R"({"Pattern":1})", any_fill,
       "unknown variant `Pattern`, expected one of `Solid`, `Linear`, `Radial` at line 1 column "
       "10"},
      {"{}", any_fill, "expected value at line 1 column 2"},
      {R"({"Solid":[0,0,0,255],"Linear":{}})", any_fill, "expected value at line 1 column 21"},
      {R"({"Solid":[0,0,0,255])", any_fill, "EOF while parsing an object at line 1 column 20"},
      {R"({"Linear":null})", any_fill,
       "invalid type: null, expected struct Gradient at line 1 column 14"},
      {"{5:1}", any_fill, "key must be a string at line 1 column 2"},
      {R"({"Solid" [0,0,0,0]})", any_fill, "expected `:` at line 1 column 10"},
      {"7", any_fill, "expected value at line 1 column 1"},
      {R"({"offset":[2,2]})", any_shadow, "missing field `color` at line 1 column 16"},
      {"nulx", any_shadow, "expected ident at line 1 column 4"},
      {"nu", any_shadow, "EOF while parsing a value at line 1 column 2"},
      {"[255, 0]", any_rgb, "invalid length 2, expected an array of length 3 at line 1 column 8"},
      {"[255, 0, 0, 0]", any_rgb, "trailing characters at line 1 column 13"},
      {"[255, 0, 0,]", any_rgb, "trailing comma at line 1 column 12"},
      {"{}", any_rgb, "invalid type: map, expected an array of length 3 at line 1 column 1"},
      {R"("PNG")", any_format,
       "unknown variant `PNG`, expected one of `Png`, `Jpg`, `Webp`, `Gif`, `Pdf` at line 1 column "
       "5"},
      {R"({"Gif":0})", any_format, "invalid type: integer `0`, expected unit at line 1 column 8"},
      {R"({"Gif":null,"Png":null})", any_format, "expected value at line 1 column 12"},
  });
}

TEST(SubtypesJson, ReadValues) {
  // Each stop is a pair of position and colour, not an object with named members.
  const auto conic = read_ok<std::optional<Gradient>>(
      R"({"kind":"Conic","from":[0,0],"to":[10,10],"stops":[[0.5,[255,0,0,255]]]})",
      read_optional_gradient);
  EXPECT_EQ(conic, (Gradient{GradientKind::Conic, {0, 0}, {10, 10}, {{0.5f, {255, 0, 0, 255}}}}));

  // The same struct in its positional form, here with an empty list of stops, which is accepted.
  const auto radial = read_ok<std::optional<Gradient>>(R"(["Radial",[0.0,0.0],[5.0,5.0],[]])",
                                                       read_optional_gradient);
  EXPECT_EQ(radial, (Gradient{GradientKind::Radial, {0, 0}, {5, 5}, {}}));

  // Stops keep their stored order; unknown members are skipped.
  const auto unordered = read_ok<Gradient>(
      R"({"stops":[[1,[1,1,1,1]],[0,[0,0,0,0]]],"to":[1,1],"note":{"x":[1]},"from":[0,0],"kind":{"Linear":null}})",
      read_gradient);
  // An assertion and not an expectation, so that a wrong size ends the test before the element is
  // indexed. The first stop has position 1 and the second 0, so a reader that sorted them would
  // fail on the next line.
  ASSERT_EQ(unordered.stops.size(), 2u);
  EXPECT_EQ(unordered.stops[0].pos, 1.0f);

  EXPECT_FALSE(read_ok<std::optional<Gradient>>("null", read_optional_gradient).has_value());
  // Whitespace around the value is skipped on both sides; read_ok would otherwise fail at the end
  // of the text.
  EXPECT_FALSE(read_ok<std::optional<LayerFill>>(" null ", read_layer_fill).has_value());
  EXPECT_EQ(read_ok<std::optional<LayerFill>>(R"({"Solid":[255,0,0,255]})", read_layer_fill),
            LayerFill(LayerFill::Solid{{255, 0, 0, 255}}));
  // The fill's variant and its gradient's kind are kept independently.
  const auto mixed = read_ok<std::optional<LayerFill>>(
      R"({"Linear":{"kind":"Radial","from":[0,0],"to":[1,1],"stops":[]}})", read_layer_fill);
  EXPECT_EQ(mixed,
            LayerFill(LayerFill::Linear{Gradient{GradientKind::Radial, {0, 0}, {1, 1}, {}}}));

  // The array form works through the optional reader too: the elements are matched by position,
  // without member names.
  EXPECT_EQ(read_ok<std::optional<TextArc>>("[120.0, 0.0, true]", read_text_arc),
            (TextArc{120.0f, 0.0f, true}));
  // An empty path is still a path: the optional holds a default PenPath, which differs from the
  // empty optional that null gives.
  EXPECT_EQ(read_ok<std::optional<PenPath>>(R"({"anchors": [], "closed": false})", read_pen_path),
            PenPath{});
  EXPECT_EQ(read_ok<Rgb>("[255, 0, 0]", read_rgb), (Rgb{255, 0, 0}));
  EXPECT_EQ(read_ok<ExportFormat>(R"({"Gif": null})", read_export_format), ExportFormat::Gif);
  EXPECT_EQ(read_ok<ExportFormat>(R"("Pdf")", read_export_format), ExportFormat::Pdf);
}

// The matchers work on a bare name without a reader, so they return either the value or the
// message, and the message has no line or column. Matching is exact, including case.
TEST(SubtypesJson, NameMatching) {
  EXPECT_EQ(match_blend_mode("ColorBurn").value(), BlendMode::ColorBurn);
  EXPECT_EQ(match_export_format("Webp").value(), ExportFormat::Webp);
  const auto bad = match_blend_mode("normal");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(),
            "unknown variant `normal`, expected one of `Normal`, `Multiply`, `Screen`, `Overlay`, "
            "`Darken`, `Lighten`, `SoftLight`, `HardLight`, `Difference`, `Exclusion`, "
            "`ColorDodge`, `ColorBurn`");
  EXPECT_FALSE(match_export_format("PNG").ok());
}

// Written in either layout and read back, every sub-type is unchanged, and the
// two layouts differ only in whitespace.
TEST(SubtypesJson, RoundTripBothLayouts) {
  // The numbers cover a negative, a very small and a very large coordinate. The second stop lies
  // at -1, below the first one, with a default colour, so the trip must neither clamp nor sort
  // stop positions.
  const Gradient g{
      GradientKind::Radial, {1.5f, -2}, {1e-7f, 3e20f}, {{0.25f, {1, 2, 3, 4}}, {-1, {}}}};
  // Covers the empty optional and each of the three variants. The linear fill wraps a radial
  // gradient, so a writer that took the variant name from the gradient's kind would fail.
  const std::optional<LayerFill> fills[] = {std::nullopt, LayerFill(LayerFill::Solid{{9, 8, 7, 6}}),
                                            LayerFill(LayerFill::Linear{g}),
                                            LayerFill(LayerFill::Radial{g})};
  const std::optional<TextShadow> shadow = TextShadow{{2, 3}, {0, 0, 0, 128}};
  const std::optional<TextArc> arc = TextArc{120, -45.5f, true};
  const std::optional<PenPath> path =
      PenPath{{{{1, 2}, {0, 1}, {2, 3}}, {{5, 5}, {5, 5}, {5, 5}}}, true};
  // Holds the compact texts of all the values joined in a fixed order: fills, shadow, arc, path.
  // The compact pass must run first, because the pretty pass is compared with it.
  std::string compact_all;
  for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
    std::string all;
    for (const auto& fill : fills) {
      const std::string text =
          test::written(layout, [&](JsonWriter& w) { write_layer_fill(w, fill); });
      EXPECT_EQ(read_ok<std::optional<LayerFill>>(text, read_layer_fill), fill) << text;
      all += text;
    }
    const std::string s =
        test::written(layout, [&](JsonWriter& w) { write_text_shadow(w, shadow); });
    EXPECT_EQ(read_ok<std::optional<TextShadow>>(s, read_text_shadow), shadow);
    const std::string a = test::written(layout, [&](JsonWriter& w) { write_text_arc(w, arc); });
    EXPECT_EQ(read_ok<std::optional<TextArc>>(a, read_text_arc), arc);
    const std::string p = test::written(layout, [&](JsonWriter& w) { write_pen_path(w, path); });
    EXPECT_EQ(read_ok<std::optional<PenPath>>(p, read_pen_path), path);
    all += s + a + p;
    if (layout == Layout::Compact) {
      compact_all = all;
    } else {
      // Shows that the pretty layout really adds whitespace; without this check the next one would
      // also pass if both layouts wrote the same text.
      EXPECT_NE(all, compact_all);
      EXPECT_EQ(test::strip_whitespace(all), compact_all);
    }
  }
}

}  // namespace
}  // namespace morv
