/*
 * Pins the JSON form of adjustments from both sides: the exact text written for chosen values, and
 * the values or error messages that come from reading chosen text. An adjustment is an object
 * whose single key names its kind, and reading also accepts looser forms, such as positional
 * arrays, that the writing tests never expect. Reading goes through two small adapters: one hands
 * the value back for comparison, the other drops it so that the outcome and its message are what
 * counts. The tests share no state and can run in any order.
 */
#include "format/adjustment_json.hpp"

#include <gtest/gtest.h>

#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;

// Passing on the bool and dropping the value gives the reader the one-argument shape that the rows
// of check_reads hold.
bool any_adjustment(JsonReader& r) {
  std::optional<Adjustment> a;
  return read_adjustment(r, a);
}

// The value stays optional because JSON null is a successful read that yields no adjustment, so an
// empty result does not mean failure.
std::optional<Adjustment> read(std::string_view text) {
  return test::read_ok<std::optional<Adjustment>>(text, read_adjustment);
}

TEST(AdjustmentJson, CompactForms) {
  struct Case {
    Adjustment adjustment;
    const char* want;
  };
  // Exact comparison also fixes the key order and the number style: a whole float keeps its
  // fraction, so gamma is 1.0, while byte fields are bare integers. A preset is a plain string
  // under its key; the other kinds here hold an object.
  const Case cases[] = {
      {Adjustment::Preset{AdjustmentPreset::Canny}, R"({"Preset":"Canny"})"},
      {Adjustment::Curves{}, R"({"Curves":{"shadow":0,"mid":128,"highlight":255}})"},
      {Adjustment::CurvesFree{},
       R"({"CurvesFree":{"master":[[0,0],[255,255]],"r":[[0,0],[255,255]],"g":[[0,0],[255,255]],"b":[[0,0],[255,255]]}})"},
      {Adjustment::Duotone{}, R"({"Duotone":{"shadow":[20,30,80],"highlight":[255,220,180]}})"},
      {Adjustment::Levels{}, R"({"Levels":{"black":0,"white":255,"gamma":1.0}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(test::written(Layout::Compact,
                            [&](JsonWriter& w) { write_adjustment_compact(w, c.adjustment); }),
              c.want);
  }
}

// Pretty layout breaks up short number arrays as well, two spaces per level, and the text ends at
// the closing brace without a newline.
TEST(AdjustmentJson, PrettyDuotoneHighlightOneComponentPerLine) {
  const std::string text = test::written(
      Layout::Pretty, [](JsonWriter& w) { write_adjustment(w, Adjustment::Duotone{}); });
  EXPECT_EQ(text, R"({
  "Duotone": {
    "shadow": [
      20,
      30,
      80
    ],
    "highlight": [
      255,
      220,
      180
    ]
  }
})");
}

TEST(AdjustmentJson, ReadForms) {
  const Adjustment levels = Adjustment::Levels{0, 255, 1.0f};
  EXPECT_EQ(read(R"({"Levels":{"gamma":1.0,"white":255,"black":0}})"), levels);
  // The positional form takes the fields in the order black, white, gamma, and the integer 1 is
  // accepted for the float field.
  EXPECT_EQ(read(R"({"Levels":[0,255,1]})"), levels);
  // The unknown key's value is nested, so it has to be skipped as a whole before the closing
  // braces can match.
  EXPECT_EQ(read(R"({"Exposure":{"ev":0.5,"note":[1,{"a":2}]}})"),
            Adjustment(Adjustment::Exposure{0.5f}));
  EXPECT_EQ(read(R"({"Preset":"Blur"})"), Adjustment(Adjustment::Preset{AdjustmentPreset::Blur}));
  EXPECT_EQ(read(R"({"Preset":{"Blur":null}})"),
            Adjustment(Adjustment::Preset{AdjustmentPreset::Blur}));
  EXPECT_FALSE(read("null").has_value());
  // Point lists stay as stored: unsorted, of any length.
  const auto curves = read(
      R"({"CurvesFree":{"master":[],"r":[[0,0]],"g":[[255,0],[0,255]],"b":[[10,20],[30,40]]}})");
  // This has to stop the test on failure, because the next line dereferences both the optional and
  // the pointer.
  ASSERT_TRUE(curves && curves->as<Adjustment::CurvesFree>());
  const auto& free = *curves->as<Adjustment::CurvesFree>();
  EXPECT_TRUE(free.master.empty());
  EXPECT_EQ(free.g, (std::vector<CurvePoint>{{255, 0}, {0, 255}}));
}

TEST(AdjustmentJson, ReadErrors) {
  // The column is part of each expectation and shows where reading stopped. In {"Levels":[0,255]}
  // the array closes at column 17, where the shortage is noticed; with a fourth element the
  // complaint comes at that element, column 22. A missing field is reported at the object's
  // closing brace, and with both black and gamma absent it is black that is named. A second key
  // after a complete adjustment fails at the comma, column 21 in the Exposure row.
  check_reads({
      {R"({"Levels":[0,255]})", any_adjustment,
       "invalid length 2, expected struct variant Adjustment::Levels with 3 elements at line 1 "
       "column 17"},
      {R"({"Levels":[0,255,1.0,2]})", any_adjustment, "trailing characters at line 1 column 22"},
      {R"({"Vignette":[]})", any_adjustment,
       "invalid length 0, expected struct variant Adjustment::Vignette with 1 element at line 1 "
       "column 14"},
      {R"({"Levels":{"black":0,"white":255}})", any_adjustment,
       "missing field `gamma` at line 1 column 33"},
      {R"({"Levels":{"white":255}})", any_adjustment, "missing field `black` at line 1 column 23"},
      {R"({"Levels":{"black":0,"black":0}})", any_adjustment,
       "duplicate field `black` at line 1 column 28"},
      {R"({"Levels":{"black":256}})", any_adjustment,
       "invalid value: integer `256`, expected u8 at line 1 column 22"},
      {R"({"Levels":{"black":-1}})", any_adjustment,
       "invalid value: integer `-1`, expected u8 at line 1 column 21"},
      {R"({"Levels":{"black":1.5}})", any_adjustment,
       "invalid type: floating point `1.5`, expected u8 at line 1 column 22"},
      {R"({"Levels":{"gamma":null}})", any_adjustment,
       "invalid type: null, expected f32 at line 1 column 23"},
      {R"({"Preset":"blur"})", any_adjustment,
       "unknown variant `blur`, expected one of `Brighter`, `Darker`, `Contrast`, `Saturate`, "
       "`Desaturate`, `Grayscale`, `Invert`, `Sharpen`, `Blur`, `FilmGrain`, `Vintage`, `Sketch`, "
       "`Comic`, `OilPainting`, `Watercolor`, `AutoLevels`, `Canny` at line 1 column 16"},
      {R"({"Preset":null})", any_adjustment, "expected value at line 1 column 11"},
      {R"({"Preset":{"Blur":1}})", any_adjustment,
       "invalid type: integer `1`, expected unit at line 1 column 19"},
      {R"("Levels")", any_adjustment,
       "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"("Preset")", any_adjustment,
       "invalid type: unit variant, expected newtype variant at line 1 column 8"},
      {R"({"Sepia":{}})", any_adjustment,
       "unknown variant `Sepia`, expected one of `Preset`, `Levels`, `HueSaturation`, `Curves`, "
       "`CurvesFree`, `Distortion`, `ChromaticAberration`, `MotionBlur`, `Bokeh`, `Duotone`, "
       "`ArcWarp`, `Exposure`, `Vibrance`, `WhiteBalance`, `Denoise`, `GaussianBlur`, `Pixelate`, "
       "`Halftone`, `Wave`, `Sphere`, `Vortex`, `RadialBlur`, `Vignette`, `ChannelMixerBw` at line "
       "1 "
       "column 8"},
      {R"({"Levels":5})", any_adjustment,
       "invalid type: integer `5`, expected struct variant Adjustment::Levels at line 1 column 11"},
      {"{}", any_adjustment, "expected value at line 1 column 2"},
      {R"({"Exposure":{"ev":1},"Curves":{}})", any_adjustment,
       "expected value at line 1 column 21"},
      {"5", any_adjustment, "expected value at line 1 column 1"},
      {R"({"Duotone":{"shadow":[20,30],"highlight":[255,220,180]}})", any_adjustment,
       "invalid length 2, expected an array of length 3 at line 1 column 28"},
      {R"({"CurvesFree":{"master":[[0,1.5]]}})", any_adjustment,
       "invalid type: floating point `1.5`, expected u8 at line 1 column 31"},
      {R"({"CurvesFree":{"master":[[0]]}})", any_adjustment,
       "invalid length 1, expected a tuple of size 2 at line 1 column 28"},
  });
}

}  // namespace
}  // namespace morv
