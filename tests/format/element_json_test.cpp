// Styles, blend modes, text items and placed images.
#include <gtest/gtest.h>

#include "format/image_item_json.hpp"
#include "format/style_json.hpp"
#include "format/text_item_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;
using test::read_ok;

// The wrappers below share the signature bool(JsonReader&), so readers of different types fit into
// one table of error cases. The value read is dropped; only success or the error text matters.
bool any_style(JsonReader& r) {
  LayerStyle s;
  return read_layer_style(r, s);
}
bool any_blend(JsonReader& r) {
  BlendMode b;
  return read_blend_mode(r, b);
}
bool any_text(JsonReader& r) {
  TextItem t;
  return read_text_item(r, t);
}
bool any_texts(JsonReader& r) {
  std::vector<TextItem> t;
  return read_text_items(r, t);
}
bool any_image(JsonReader& r) {
  ImageItem i;
  return read_image_item(r, i);
}

TEST(StyleJson, ReadFormsAndErrors) {
  // One stroke outline is expected from both spellings below: named members in an object, or the
  // same members by place in an array.
  const LayerStyle white_outline = LayerStyle::Stroke{{255, 255, 255, 255}, 3.0f};
  EXPECT_EQ(read_ok<LayerStyle>(R"({"Stroke": {"color": [255,255,255,255], "width": 3}})",
                                read_layer_style),
            white_outline);
  EXPECT_EQ(read_ok<LayerStyle>(R"({"Stroke": [[255,255,255,255], 3]})", read_layer_style),
            white_outline);
  // Compares a fully spelled style with the built-in default, so a change to any of the default's
  // numbers has to be repeated in this text.
  EXPECT_EQ(
      read_ok<LayerStyle>(
          R"({"DropShadow": {"color": [0, 0, 0, 160], "offset": [4, 4], "blur": 4, "spread": 2}})",
          read_layer_style),
      LayerStyle::default_drop_shadow());
  EXPECT_EQ(read_ok<BlendMode>(R"("Screen")", read_blend_mode), BlendMode::Screen);
  // A variant without data may be written as a bare string or as an object with one key whose
  // value is null.
  EXPECT_EQ(read_ok<BlendMode>(R"({"ColorDodge": null})", read_blend_mode), BlendMode::ColorDodge);
  // Columns show which byte a failure is tied to. The missing `inner` is noticed at column 51, the
  // inner closing brace, not at the outer one in column 52. For two styles in one object the error
  // sits on the comma at column 26, where the closing brace was due.
  check_reads({
      {R"({"Glow": {"color": [255, 220, 100, 200], "blur": 8}})", any_style,
       "missing field `inner` at line 1 column 51"},
      {R"({"Glow": [[255, 220, 100, 200], 8]})", any_style,
       "invalid length 2, expected struct variant LayerStyle::Glow with 3 elements at line 1 "
       "column 34"},
      {R"({"Glow": 1})", any_style,
       "invalid type: integer `1`, expected struct variant LayerStyle::Glow at line 1 column 10"},
      {R"("Glow")", any_style,
       "invalid type: unit variant, expected struct variant at line 1 column 6"},
      {R"("Shadow")", any_style,
       "unknown variant `Shadow`, expected one of `DropShadow`, `Stroke`, `Glow` at line 1 column "
       "8"},
      {R"({"Stroke": [[0,0,0,0], 1], "Glow": [[0,0,0,0], 1, true]})", any_style,
       "expected value at line 1 column 26"},
      {"[]", any_style, "expected value at line 1 column 1"},
      {R"("screen")", any_blend,
       "unknown variant `screen`, expected one of `Normal`, `Multiply`, `Screen`, `Overlay`, "
       "`Darken`, `Lighten`, `SoftLight`, `HardLight`, `Difference`, `Exclusion`, `ColorDodge`, "
       "`ColorBurn` at line 1 column 8"},
      {"null", any_blend, "expected value at line 1 column 1"},
  });
}

TEST(TextItemJson, ShortFormsTakeTheDefaults) {
  // Members not named here keep the defaults of TextItem, so equality with this value shows that
  // the reader leaves absent fields alone.
  const TextItem want{.id = 4, .pos = {1, 2}, .text = "Hi", .size = 12, .color = {1, 2, 3, 4}};
  const TextItem from_object = read_ok<TextItem>(
      R"({"id":4,"pos":[1,2],"text":"Hi","size":12,"color":[1,2,3,4]})", read_text_item);
  EXPECT_EQ(from_object, want);
  // Literal values are needed here: `want` takes its unnamed members from the same defaults, so
  // the comparison above would still pass if a default changed.
  EXPECT_EQ(from_object.line_height, 1.25f);
  EXPECT_EQ(from_object.outline_color, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(from_object.font, TextFont::Proportional);
  EXPECT_EQ(from_object.align, TextAlign::Left);
  // The array form may stop after the last required element, which is the fifth of eighteen, the
  // colour.
  EXPECT_EQ(read_ok<TextItem>(R"([4,[1,2],"Hi",12,[1,2,3,4]])", read_text_item), want);
  // For these three fields null means the same as leaving the member out. That does not hold for
  // `font` and `align`, where null is an error in the test below.
  EXPECT_EQ(
      read_ok<TextItem>(
          R"({"id":4,"pos":[1,2],"text":"Hi","size":12,"color":[1,2,3,4],"font_family":null,"shadow":null,"arc":null})",
          read_text_item),
      want);
  EXPECT_EQ(
      read_ok<TextItem>(
          R"({"id":4,"pos":[1,2],"text":"Hi","size":12,"color":[1,2,3,4],"font":{"Monospace":null},"align":"Right"})",
          read_text_item)
          .font,
      TextFont::Monospace);
}

TEST(TextItemJson, ReadErrors) {
  // Values are read as they arrive, so a bad `rot` or `font` is reported even though `id` is
  // absent too; missing fields come up only at the closing brace. A repeated key fails at its own
  // closing quote, column 16 for `size`, before its second value is read.
  check_reads({
      {R"([4,[1,2],"Hi",12])", any_text,
       "invalid length 4, expected struct TextItem with 18 elements at line 1 column 17"},
      {"{}", any_text, "missing field `id` at line 1 column 2"},
      {R"({"rot":null})", any_text, "invalid type: null, expected f32 at line 1 column 11"},
      {R"({"font":null})", any_text, "expected value at line 1 column 9"},
      {R"({"align":null})", any_text, "expected value at line 1 column 10"},
      {R"({"font":"monospace"})", any_text,
       "unknown variant `monospace`, expected `Proportional` or `Monospace` at line 1 column 19"},
      {R"({"align":"Centre"})", any_text,
       "unknown variant `Centre`, expected one of `Left`, `Center`, `Right` at line 1 column 17"},
      {R"({"size":1,"size":1})", any_text, "duplicate field `size` at line 1 column 16"},
      {"null", any_texts, "invalid type: null, expected a sequence at line 1 column 4"},
  });
}

TEST(ImageItemJson, PngIsRequiredAndKeptAsText) {
  // Reading neither decodes the png text nor checks the size: text that is not base64 and a
  // negative width both come through unchanged, and the item has no pixels yet.
  const ImageItem read = read_ok<ImageItem>(
      R"({"id":1,"pos":[0,0],"size":[-5,0],"png":"not base64!"})", read_image_item);
  EXPECT_EQ(read.png, "not base64!");
  EXPECT_EQ(read.size, (Vec2{-5, 0}));
  EXPECT_EQ(read.rot, 0.0f);
  EXPECT_FALSE(read.has_pixels());
  EXPECT_EQ(read_ok<ImageItem>(R"([1,[0,0],[2,2],0.5,3,""])", read_image_item).z, 3.0);
  // The length in these messages is the index of the first required element that is absent, not
  // the number of elements given. After id, pos and size, the array may lack `rot` (3) and `z`
  // (4), which have defaults, but not `png` (5), so arrays of three, four and five elements all
  // report 5. With two elements `size` is absent, hence 2.
  check_reads({
      {R"([1,[0,0],[2,2]])", any_image,
       "invalid length 5, expected struct ImageItem with 6 elements at line 1 column 15"},
      {R"([1,[0,0],[2,2],0])", any_image,
       "invalid length 5, expected struct ImageItem with 6 elements at line 1 column 17"},
      {R"([1,[0,0],[2,2],0,0])", any_image,
       "invalid length 5, expected struct ImageItem with 6 elements at line 1 column 19"},
      {R"([1,[0,0]])", any_image,
       "invalid length 2, expected struct ImageItem with 6 elements at line 1 column 9"},
      {R"({"id":1,"pos":[0,0],"size":[2,2]})", any_image,
       "missing field `png` at line 1 column 33"},
      {R"({"png":null})", any_image, "invalid type: null, expected a string at line 1 column 11"},
      {R"({"z":null})", any_image, "invalid type: null, expected f64 at line 1 column 9"},
      {R"({"pos":null})", any_image,
       "invalid type: null, expected a tuple of size 2 at line 1 column 11"},
  });
}

}  // namespace
}  // namespace morv
