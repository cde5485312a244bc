/*
 * Checks how layers are written and read back as JSON, including the defaults that fill short
 * inputs and the messages for bad ones. The writing test fixes the complete compact text of a
 * fresh layer, and so the order of its members. The reading tests feed object and array forms to
 * the same readers and compare with layers built in code. Values are taken as they stand, without
 * clamping or checks between layers.
 */
#include "format/layer_json.hpp"

#include <gtest/gtest.h>

#include "format/adjustment_json.hpp"
#include "format/image_item_json.hpp"
#include "format/style_json.hpp"
#include "format/text_item_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;
using test::read_ok;

bool any_layer(JsonReader& r) {
  Layer l;
  return read_layer(r, l);
}
bool any_layers(JsonReader& r) {
  std::vector<Layer> l;
  return read_layers(r, l);
}

TEST(LayerJson, CompactExamples) {
  // All 21 members are written even when they hold defaults: an absent value as null, an empty
  // list as [], and no pixels as an empty string. This order is also the element order of the
  // array form, so `strokes`, the eighth key here, is element 7 there.
  EXPECT_EQ(
      test::written(Layout::Compact,
                    [](JsonWriter& w) { write_layer_compact(w, Layer("Layer 1", 1)); }),
      R"({"id":1,"name":"Layer 1","visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"strokes":[],"texts":[],"images":[],"raster_png":"","raster_origin":[0,0],"adjustment":null,"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null})");
  EXPECT_EQ(
      test::written(Layout::Compact,
                    [](JsonWriter& w) { write_layer_style(w, LayerStyle::default_outer_glow()); }),
      R"({"Glow":{"color":[255,220,100,200],"blur":8.0,"inner":false}})");
}

TEST(LayerJson, ShortFormsTakeTheDefaults) {
  // Named at construction: assigning "A" afterwards draws a false -Wrestrict
  // from g++ 12 at -O3.
  const Layer want("A", 0);
  // `name`, `visible` and `strokes` are the only members a layer must have; the id falls back to
  // 0, as in `want`.
  EXPECT_EQ(read_ok<Layer>(R"({"name": "A", "visible": true, "strokes": []})", read_layer), want);
  // The array may end at `strokes`, the last required element, but everything before it has to be
  // present to keep the places right.
  EXPECT_EQ(read_ok<Layer>(R"([0, "A", true, 1.0, "Normal", false, null, []])", read_layer), want);
  // Members naming in-memory fields are claimed by no field.
  EXPECT_EQ(
      read_ok<Layer>(R"({"raster":[1],"mask":{"a":1},"name":"A","visible":true,"strokes":[]})",
                     read_layer),
      want);

  // Uses values at the edges. The id is the largest 64-bit number and would be rounded on a detour
  // through a double, and an opacity of 2.5 is kept, not clamped to 1.
  const Layer read = read_ok<Layer>(
      R"({"id":18446744073709551615,"opacity":2.5,"blend":{"Screen":null},"group":null,"name":"B","visible":false,"strokes":[],"color_tag":[1,2,3]})",
      read_layer);
  EXPECT_EQ(read.id, 18446744073709551615ull);
  EXPECT_EQ(read.opacity, 2.5f);
  EXPECT_EQ(read.blend, BlendMode::Screen);
  EXPECT_FALSE(read.group.has_value());
  EXPECT_EQ(read.color_tag, (Rgb{1, 2, 3}));
  // A whole number without a fraction is accepted for a float field, though the reverse, 1.0 for
  // an id, is refused in the error test.
  EXPECT_EQ(
      read_ok<Layer>(R"({"opacity":1,"name":"A","visible":true,"strokes":[]})", read_layer).opacity,
      1.0f);

  // Identifiers are not checked for uniqueness here: installing renumbers.
  const auto twins = read_ok<std::vector<Layer>>(
      R"([{"id":3,"name":"A","visible":true,"strokes":[]},{"id":3,"name":"B","visible":true,"strokes":[]}])",
      read_layers);
  // Stops the test on a wrong count, so the index below stays within the list.
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(twins[1].name, "B");
}

TEST(LayerJson, ReadErrors) {
  // Three elements report length 7 because those at 3 to 6 can be left out and `strokes` at 7
  // cannot. Names are matched by case: `Name` is skipped as unknown, and the object then fails for
  // lack of `name`. Repeating a key is an error even with the same value. For null, a number field
  // names the expected type, while a variant such as `blend` says only that a value was expected.
  check_reads({
      {R"([0, "A", true])", any_layer,
       "invalid length 7, expected struct Layer with 21 elements at line 1 column 14"},
      {"[]", any_layer,
       "invalid length 1, expected struct Layer with 21 elements at line 1 column 2"},
      {R"({"visible":true,"strokes":[]})", any_layer, "missing field `name` at line 1 column 29"},
      {R"({"name":"A","strokes":[]})", any_layer, "missing field `visible` at line 1 column 25"},
      {R"({"name":"A","visible":true})", any_layer, "missing field `strokes` at line 1 column 27"},
      {R"({"Name":"A","visible":true,"strokes":[]})", any_layer,
       "missing field `name` at line 1 column 40"},
      {R"({"name":"A","name":"A"})", any_layer, "duplicate field `name` at line 1 column 18"},
      {R"({"id":-1})", any_layer, "invalid value: integer `-1`, expected u64 at line 1 column 8"},
      {R"({"id":1.0})", any_layer,
       "invalid type: floating point `1.0`, expected u64 at line 1 column 9"},
      {R"({"name":null})", any_layer, "invalid type: null, expected a string at line 1 column 12"},
      {R"({"visible":"yes"})", any_layer,
       "invalid type: string \"yes\", expected a boolean at line 1 column 16"},
      {R"({"opacity":null})", any_layer, "invalid type: null, expected f32 at line 1 column 15"},
      {R"({"blend":"normal"})", any_layer,
       "unknown variant `normal`, expected one of `Normal`, `Multiply`, `Screen`, `Overlay`, "
       "`Darken`, `Lighten`, `SoftLight`, `HardLight`, `Difference`, `Exclusion`, `ColorDodge`, "
       "`ColorBurn` at line 1 column 17"},
      {R"({"blend":null})", any_layer, "expected value at line 1 column 10"},
      {R"({"color_tag":[255, 0]})", any_layer,
       "invalid length 2, expected an array of length 3 at line 1 column 21"},
      {R"({"raster_origin":[0, 2147483648]})", any_layer,
       "invalid value: integer `2147483648`, expected i32 at line 1 column 31"},
      {"{}", any_layers, "invalid type: map, expected a sequence at line 1 column 1"},
      {"[7]", any_layers, "invalid type: integer `7`, expected struct Layer at line 1 column 2"},
  });
}

}  // namespace
}  // namespace morv
