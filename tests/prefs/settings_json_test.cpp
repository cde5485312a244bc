/*
 * Pins the text form of settings, brush presets, style presets and export profiles: what the
 * readers accept, the exact error messages with their positions, and the exact bytes the writers
 * produce. Small adapters give the readers one common signature, so tables of texts and messages
 * can drive them through check_reads. Other tests compare decoded records with expected structs,
 * or take a value to text and back. Because messages are compared word for word, a change in the
 * order of reading can show up as a different column.
 */
#include "prefs/settings_json.hpp"

#include <gtest/gtest.h>

#include "format/read_helpers.hpp"
#include "format/record_reader.hpp"

namespace morv {
namespace {

using test::check_reads;

// The decoded record is thrown away: the error tables need only the outcome and the reader's
// error, and the shared signature lets different readers stand in one table.
bool any_settings(JsonReader& r) {
  Settings s;
  return read_settings(r, s);
}
bool any_brush_preset(JsonReader& r) {
  BrushPreset p;
  return read_brush_preset(r, p);
}
bool any_profiles(JsonReader& r) {
  std::vector<ExportProfile> p;
  return read_export_profiles(r, p);
}
bool any_style_presets(JsonReader& r) {
  std::vector<StylePreset> p;
  return read_style_presets(r, p);
}

// A failed read is recorded as a test failure but still gives default settings, so callers can go
// on comparing without touching a missing value.
Settings read_settings_ok(std::string_view text) {
  auto s = deserialize_settings(text);
  // The streamed text is evaluated only when the check fails, so error() is not called on a good
  // result.
  EXPECT_TRUE(s) << text << ": " << s.error();
  return s ? *s : Settings{};
}

TEST(SettingsJson, AbsentKeysTakeTheirDefaults) {
  const Settings empty = read_settings_ok(" {}\n");
  EXPECT_EQ(empty, Settings{});
  EXPECT_FALSE(empty.lang);
  EXPECT_FALSE(empty.theme);
  EXPECT_TRUE(empty.palette.empty() && empty.shortcuts.empty() && empty.recent_projects.empty());
  // Comparing with Settings{} alone would let a changed default pass unnoticed, so the defaults
  // that are not empty are spelled out.
  EXPECT_EQ(empty.collapsed_toolbar_groups,
            (std::vector<std::string>{"photo_retouch", "local_effects", "composition"}));
  EXPECT_EQ(empty.layers_panel_width, 270.0f);

  // A present list replaces the default whole, even when empty.
  EXPECT_TRUE(
      read_settings_ok(R"({"collapsed_toolbar_groups":[]})").collapsed_toolbar_groups.empty());
  EXPECT_EQ(
      read_settings_ok(R"({"collapsed_toolbar_groups":["pen_text"]})").collapsed_toolbar_groups,
      std::vector<std::string>{"pen_text"});
  // A whole number without a decimal point is accepted for a float field.
  EXPECT_EQ(read_settings_ok(R"({"layers_panel_width":200})").layers_panel_width, 200.0f);

  // The unknown "size" key holds nested values, which have to be skipped as a whole for the rest
  // of the object to be read.
  const Settings palette =
      read_settings_ok(R"({"palette":[[255,0,0],[0,0,255]],"size":{"x":[1,2]}})");
  EXPECT_EQ(palette.palette, (std::vector<Rgb>{{255, 0, 0}, {0, 0, 255}}));

  // The one object where a repeated key is no error.
  EXPECT_EQ(read_settings_ok(R"({"shortcuts":{"brush":"B","brush":"N"}})").shortcuts,
            (ShortcutMap{{"brush", "N"}}));

  // The array form: "lang" first, the rest may be cut off.
  Settings array = read_settings_ok(R"(["en"])");
  EXPECT_EQ(array.lang, "en");
  // With lang cleared, the remainder must equal the defaults: fields that the shortened array does
  // not reach keep their default values.
  array.lang.reset();
  EXPECT_EQ(array, Settings{});
  // Fields are taken by position here, and the panel width is the seventh, after lang and five
  // containers.
  EXPECT_EQ(read_settings_ok(R"([null,[],{},[],[],[],12.5])").layers_panel_width, 12.5f);
  EXPECT_EQ(read_settings_ok(R"({"lang":null,"theme":"dark"})").theme, "dark");
}

TEST(SettingsJson, SettingsReadErrors) {
  // The column tells how far reading had come: in the first row "null" ends at column 26, and in
  // the palette row "256" ends at column 16. The array form needs at least one element and takes
  // at most eleven, so an empty array is a length error and a twelfth value is reported as
  // trailing characters at column 40, where it stands. Null is accepted for lang and theme, but
  // not for a number or a list.
  check_reads({
      {R"({"layers_panel_width":null})", any_settings,
       "invalid type: null, expected f32 at line 1 column 26"},
      {R"({"palette":[[255,0]]})", any_settings,
       "invalid length 2, expected an array of length 3 at line 1 column 19"},
      {R"({"palette":[[256,0,0]]})", any_settings,
       "invalid value: integer `256`, expected u8 at line 1 column 16"},
      {R"({"lang":"en","lang":"fr"})", any_settings, "duplicate field `lang` at line 1 column 19"},
      {"[]", any_settings,
       "invalid length 0, expected struct Settings with 11 elements at line 1 column 2"},
      {"{} {}", any_settings, "trailing characters at line 1 column 4"},
      {R"([null,[],{},[],[],[],170,[],[],null,[],1])", any_settings,
       "trailing characters at line 1 column 40"},
      {R"("en")", any_settings,
       "invalid type: string \"en\", expected struct Settings at line 1 column 4"},
      {R"({"recent_projects":null})", any_settings,
       "invalid type: null, expected a sequence at line 1 column 23"},
      {R"({"shortcuts":[]})", any_settings,
       "invalid type: sequence, expected a map at line 1 column 14"},
      {R"({"shortcuts":{"brush":1}})", any_settings,
       "invalid type: integer `1`, expected a string at line 1 column 23"},
      {R"({"shortcuts":{"brush":"B",}})", any_settings, "trailing comma at line 1 column 27"},
      {R"({"brush_presets":[{"name":"a","name":"b"}]})", any_settings,
       "duplicate field `name` at line 1 column 36"},
      {"", any_settings, "EOF while parsing a value at line 1 column 0"},
  });
}

TEST(SettingsJson, BrushPresetsAndBrushFiles) {
  const BrushPreset calligraphy{"Calligraphy", 10.0f, 0.6f, 0.7f, 1.0f};
  const std::string one =
      R"({"name":"Calligraphy","width":10,"hardness":0.6,"stabilization":0.7,"pressure_strength":1})";
  struct Case {
    std::string text;
    size_t count;
  };
  // A brush file may hold one preset or a list of them. An array is therefore ambiguous: the one
  // that starts with "Calligraphy" is a single preset in positional form, not a list of five
  // entries, while "[ ]" is an empty list.
  for (const Case& c :
       {Case{one, 1}, Case{"[" + one + "]", 1}, Case{" [ ] ", 0},
        Case{R"(["Calligraphy",10,0.6,0.7,1])", 1}, Case{"[" + one + "," + one + "]", 2}}) {
    SCOPED_TRACE(c.text);
    auto presets = deserialize_brush_file(c.text);
    ASSERT_TRUE(presets) << presets.error();
    ASSERT_EQ(presets->size(), c.count);
    for (const BrushPreset& p : *presets) EXPECT_EQ(p, calligraphy);
  }

  // Both readings fail: the list reading's error is the one reported.
  auto half = deserialize_brush_file(R"({"name":"Calligraphy","width":10})");
  // As a single preset this text fails because hardness is absent, yet the message speaks of a
  // sequence, since the list reading is tried as well.
  ASSERT_FALSE(half);
  EXPECT_EQ(half.error(), "invalid type: map, expected a sequence at line 1 column 1");

  // Unlike settings, a preset has no defaults to fall back on. A missing key is reported at the
  // closing brace, column 33 in the first row; a positional form with four elements is a length
  // error, and a sixth element counts as trailing characters.
  check_reads({
      {R"({"name":"Calligraphy","width":10})", any_brush_preset,
       "missing field `hardness` at line 1 column 33"},
      {R"(["Calligraphy",10,0.6,0.7])", any_brush_preset,
       "invalid length 4, expected struct BrushPreset with 5 elements at line 1 column 26"},
      {R"(["",1,2,3,4,5])", any_brush_preset, "trailing characters at line 1 column 13"},
      {R"({"name":"a","width":null,"hardness":0,"stabilization":0,"pressure_strength":0})",
       any_brush_preset, "invalid type: null, expected f32 at line 1 column 24"},
      {"true", any_brush_preset,
       "invalid type: boolean `true`, expected struct BrushPreset at line 1 column 4"},
  });
}

// A complete profile shared by the cases below. Quality 255 is the top of the u8 range and is read
// unchanged, and custom_width is free text, so "abc" is accepted. The quoted "Jpg" has to stay in
// it, because the format cases search for it.
constexpr std::string_view kProfile =
    R"({"name":"Web","format":"Jpg","jpeg_quality":255,"scale_half":true,"scale_1":false,)"
    R"("scale_2":true,"scale_3":false,"custom_enabled":true,"custom_width":"abc"})";

TEST(SettingsJson, ExportProfilesAndStylePresets) {
  const std::string list = "[" + std::string(kProfile) + "]";
  JsonReader profiles_reader(list);
  auto profiles = deserialize_export_profiles(profiles_reader);
  ASSERT_TRUE(profiles) << profiles.error();
  ASSERT_EQ(profiles->size(), 1u);
  // Neighbouring flags alternate between true and false, so swapping two of them while reading
  // breaks the comparison.
  EXPECT_EQ((*profiles)[0],
            (ExportProfile{"Web", ExportFormat::Jpg, 255, true, false, true, false, true, "abc"}));

  struct FormatCase {
    const char* value;
    ExportFormat want;
  };
  // A format may be a plain string or an object whose single key is the variant name with a null
  // value; both must give the same enum value.
  for (const FormatCase& c : {FormatCase{R"("Webp")", ExportFormat::Webp},
                              FormatCase{R"({"Webp": null})", ExportFormat::Webp},
                              FormatCase{R"("Pdf")", ExportFormat::Pdf}}) {
    SCOPED_TRACE(c.value);
    std::string text(kProfile);
    // The length 5 covers Jpg with its two quotes. If the search found nothing, replace would
    // throw on the invalid position.
    text.replace(text.find(R"("Jpg")"), 5, c.value);
    JsonReader r(text);
    auto profile = read_value<ExportProfile>(r, read_export_profile);
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(profile->format, c.want);
  }

  // Everything but the last key is present, so the error can only be about custom_width.
  const std::string no_custom_width =
      R"([{"name":"a","format":"Png","jpeg_quality":1,"scale_half":true,"scale_1":false,)"
      R"("scale_2":true,"scale_3":false,"custom_enabled":true}])";
  // Missing keys are looked for in field order once the object closes, so a profile that has only
  // jpeg_quality is told about name first. Variant names are case-exact: "webp" is refused where
  // "Webp" is read. The positional form of a style preset must include its gradient slot, so four
  // elements are too few, although the object form may leave that key out, as the loop below
  // shows.
  check_reads({
      {no_custom_width, any_profiles, "missing field `custom_width` at line 1 column 132"},
      {R"([{"jpeg_quality":1}])", any_profiles, "missing field `name` at line 1 column 19"},
      {R"([{"name":"a","format":"Png","jpeg_quality":256}])", any_profiles,
       "invalid value: integer `256`, expected u8 at line 1 column 46"},
      {R"([{"name":"a","format":"webp"}])", any_profiles,
       "unknown variant `webp`, expected one of `Png`, `Jpg`, `Webp`, `Gif`, `Pdf` at line 1 "
       "column 28"},
      {R"([{"name":"a","format":null}])", any_profiles, "expected value at line 1 column 23"},
      {R"([["a","Png",1,true,true,true,true,true]])", any_profiles,
       "invalid length 8, expected struct ExportProfile with 9 elements at line 1 column 39"},
      {R"({})", any_profiles, "invalid type: map, expected a sequence at line 1 column 1"},
      {R"([5])", any_profiles,
       "invalid type: integer `5`, expected struct ExportProfile at line 1 column 2"},
      {R"([["a",[1,2,3,4],2,true]])", any_style_presets,
       "invalid length 4, expected struct StylePreset with 5 elements at line 1 column 23"},
      {R"([{"name":"a","color":[1,2,3,4],"width":2}])", any_style_presets,
       "missing field `fill` at line 1 column 41"},
      {R"([{"name":"a","color":[1,2,3,4],"width":2,"fill":null}])", any_style_presets,
       "invalid type: null, expected a boolean at line 1 column 52"},
      {R"(["a"])", any_style_presets,
       "invalid type: string \"a\", expected struct StylePreset at line 1 column 4"},
  });

  // No gradient can be written as null by position or left out of the object, and both give
  // nullopt. The width of -2 comes through as it is: reading checks the type, not the sign.
  for (const char* text : {R"([["a",[1,2,3,4],-2,true,null]])",
                           R"([{"name":"a","color":[1,2,3,4],"width":-2,"fill":true}])"}) {
    SCOPED_TRACE(text);
    JsonReader r(text);
    auto presets = deserialize_style_presets(r);
    ASSERT_TRUE(presets) << presets.error();
    ASSERT_EQ(presets->size(), 1u);
    EXPECT_EQ((*presets)[0], (StylePreset{"a", {1, 2, 3, 4}, -2.0f, true, std::nullopt}));
  }
}

TEST(SettingsJson, WritesTheIndentedFileByteForByte) {
  Settings s;
  s.lang = "en";
  // Empty lists and maps stay on one line, while filled ones take a line for each element. An
  // unset theme is written as null instead of being left out, a whole float keeps its ".0", and no
  // line break follows the last brace.
  EXPECT_EQ(serialize_settings(s),
            "{\n"
            "  \"lang\": \"en\",\n"
            "  \"palette\": [],\n"
            "  \"shortcuts\": {},\n"
            "  \"style_presets\": [],\n"
            "  \"brush_presets\": [],\n"
            "  \"collapsed_toolbar_groups\": [\n"
            "    \"photo_retouch\",\n"
            "    \"local_effects\",\n"
            "    \"composition\"\n"
            "  ],\n"
            "  \"layers_panel_width\": 270.0,\n"
            "  \"recent_projects\": [],\n"
            "  \"export_profiles\": [],\n"
            "  \"theme\": null,\n"
            "  \"pending_saves\": []\n"
            "}");

  s = Settings{};
  // 0.3 has no exact float value; the writer must give the short "0.3" and not the longer digits
  // that show after widening to double.
  s.layers_panel_width = 0.3f;
  s.palette = {{1, 2, 3}};
  // Inserted with pen first, but expected with brush first: the keys are written in sorted order.
  s.shortcuts = {{"pen", "P"}, {"brush", "B"}};
  s.brush_presets = {{"Ink", 2.5f, 1.0f, 0.0f, 0.5f}};
  const std::string text = serialize_settings(s);
  EXPECT_NE(text.find("\"layers_panel_width\": 0.3,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"palette\": [\n    [\n      1,\n      2,\n      3\n    ]\n  ],"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"shortcuts\": {\n    \"brush\": \"B\",\n    \"pen\": \"P\"\n  },"),
            std::string::npos)
      << text;
}

// Every record of the file, its keys in stored order: reading accepts any
// order, so a round trip alone would not catch a reordered writer.
TEST(SettingsJson, WritesEveryRecordInStoredKeyOrder) {
  // lang is the one field left alone, to show that an unset value still writes its key with null
  // in first place.
  Settings s;
  s.theme = "light";
  s.palette = {{9, 8, 7}};
  s.shortcuts = {{"zoom", "Z"}, {"brush", "B"}};
  // The first preset has no gradient and must still write that key as null. The second covers the
  // nested form, where points are pairs and a stop is its offset followed by its colour.
  s.style_presets = {
      {"Plain", {10, 20, 30, 255}, 4.0f, false, std::nullopt},
      {"Glow",
       {0, 0, 0, 128},
       0.5f,
       true,
       Gradient{GradientKind::Conic, {1.5f, 2.0f}, {-3.0f, 4.0f}, {{0.25f, {1, 2, 3, 4}}}}},
  };
  s.brush_presets = {{"Ink", 2.5f, 1.0f, 0.0f, 0.75f}};
  s.collapsed_toolbar_groups = {"pen_text"};
  s.layers_panel_width = 180.5f;
  s.recent_projects = {"/tmp/a.json"};  // not a real path
  s.export_profiles = {{"Web", ExportFormat::Webp, 90, true, false, true, false, true, "1024"}};
  s.pending_saves = {"/tmp/b.json"};  // not a real path
  std::string out;
  // The compact layout leaves out line breaks and indentation, so the expected text shows key
  // order and values alone.
  JsonWriter w(out, Layout::Compact);
  write_settings(w, s);
  EXPECT_EQ(out,
            R"({"lang":null,"palette":[[9,8,7]],"shortcuts":{"brush":"B","zoom":"Z"},)"
            R"("style_presets":[{"name":"Plain","color":[10,20,30,255],"width":4.0,"fill":false,)"
            R"("gradient":null},{"name":"Glow","color":[0,0,0,128],"width":0.5,"fill":true,)"
            R"("gradient":{"kind":"Conic","from":[1.5,2.0],"to":[-3.0,4.0],)"
            R"("stops":[[0.25,[1,2,3,4]]]}}],"brush_presets":[{"name":"Ink","width":2.5,)"
            R"("hardness":1.0,"stabilization":0.0,"pressure_strength":0.75}],)"
            R"("collapsed_toolbar_groups":["pen_text"],"layers_panel_width":180.5,)"
            // not a real path: the next line
            R"("recent_projects":["/tmp/a.json"],"export_profiles":[{"name":"Web",)"
            R"("format":"Webp","jpeg_quality":90,"scale_half":true,"scale_1":false,)"
            R"("scale_2":true,"scale_3":false,"custom_enabled":true,"custom_width":"1024"}],)"
            // not a real path: the next line
            R"("theme":"light","pending_saves":["/tmp/b.json"]})");
}

// Comparing values alone would miss a difference in formatting, and comparing bytes alone would
// miss a value lost in both directions, so both are checked.
TEST(SettingsJson, WriteReadWriteGivesTheSameBytes) {
  Settings s;
  s.lang = "fr";
  s.theme = "dark";
  s.palette = {{255, 0, 0}, {0, 0, 255}};
  s.shortcuts = {{"cmd_zoom_in", "Plus"}, {"select", "V"}, {"cmd_invert_selection", "Shift+I"}};
  // Neither 0.1 nor 1e20 is exact as a float, so the written digits must be enough to read back
  // the same float.
  s.style_presets = {
      {"Plain", {10, 20, 30, 255}, 4.0f, false, std::nullopt},
      {"Sunset",
       {0, 0, 0, 128},
       0.1f,
       true,
       Gradient{GradientKind::Radial, {1.5f, 2.0f}, {-3.0f, 1e20f}, {{0.0f, {1, 2, 3, 4}}}}},
  };
  // The quotes and the line break must be escaped on writing and restored on reading; the paths
  // below add accented letters and a backslash.
  s.brush_presets = {{"Calligraphy \"fine\"\n", 10.0f, 0.6f, 0.7f, 1.0f}};
  // The default list is not empty, so an empty one must be written out, or reading would bring the
  // three default groups back.
  s.collapsed_toolbar_groups = {};
  s.layers_panel_width = 333.25f;
  s.recent_projects = {"/home/élise/dessin.json", "C:\\a.json"};
  s.export_profiles = {{"Web", ExportFormat::Gif, 0, false, true, false, true, false, ""}};
  s.pending_saves = {"/home/élise/nouveau.json"};

  const std::string first = serialize_settings(s);
  auto read = deserialize_settings(first);
  ASSERT_TRUE(read) << read.error() << "\n" << first;
  EXPECT_EQ(*read, s);
  EXPECT_EQ(serialize_settings(*read), first);
  EXPECT_NE(first.find("\"gradient\": null"), std::string::npos);
  EXPECT_NE(first.find("\"gradient\": {\n        \"kind\": \"Radial\","), std::string::npos)
      << first;
}

}  // namespace
}  // namespace morv
