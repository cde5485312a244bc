/*
 * Checks the JSON form of strokes and their parts in three ways: reading literal texts, comparing
 * written text with a literal, and writing then reading back. The failure table goes through
 * check_reads, which takes plain functions of the reader alone, so small adapters wrap the typed
 * read functions. Successful reads go through read_ok, which also requires the text to end after
 * the value. The expected messages include a line and column, so a change in where the reader
 * stops fails here just as a change of wording does.
 */
#include "format/stroke_json.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "format/record_reader.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;
using test::read_ok;

// ReadFn has the reader as its only parameter, so this adapter and those below supply a local
// target and drop it. The failure table needs just the returned bool and the error left in the
// reader.
bool any_stroke(JsonReader& r) {
  Stroke s;
  return read_stroke(r, s);
}
bool any_strokes(JsonReader& r) {
  std::vector<Stroke> s;
  return read_strokes(r, s);
}
bool any_tool(JsonReader& r) {
  StrokeTool t;
  return read_stroke_tool(r, t);
}
bool any_point(JsonReader& r) {
  StrokePoint p;
  return read_stroke_point(r, p);
}
bool any_anchor(JsonReader& r) {
  Anchor a;
  return read_anchor(r, a);
}
bool any_kind(JsonReader& r) {
  GradientKind k;
  return read_gradient_kind(r, k);
}

TEST(StrokeJson, ShortFormsTakeTheDefaults) {
  const Stroke want{.id = 7, .color = {0, 0, 0, 255}, .base_width = 4, .tool = StrokeTool::Brush};
  // The array form is positional, and trailing elements that are left out keep their defaults. The
  // last text has nine elements and so stops just before `smooth`, the tenth.
  const char* texts[] = {
      R"({"id": 7, "points": [], "color": [0, 0, 0, 255], "base_width": 4, "tool": "Brush"})",
      R"([7, [], [0, 0, 0, 255], 4, "Brush"])",
      R"([7, [], [0, 0, 0, 255], 4, "Brush", false, 0, null, null])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Stroke s = read_ok<Stroke>(text, read_stroke);
    EXPECT_EQ(s, want);
    // Checked apart from the comparison above, because `want` takes the same default and would
    // follow it if it changed.
    EXPECT_TRUE(s.smooth);
  }
  EXPECT_FALSE(
      read_ok<Stroke>(R"([7, [], [0, 0, 0, 255], 4, "Brush", false, 0, null, null, false])",
                      read_stroke)
          .smooth);
}

TEST(StrokeJson, ReadErrors) {
  // Columns count from 1. Missing elements and fields are reported at the closing bracket or
  // brace, so `[7, []]` gives column 7. A bad integer is reported at its last digit: in
  // `{"id":-7}` the 7 is column 8.
  check_reads({
      {"[]", any_stroke,
       "invalid length 0, expected struct Stroke with 10 elements at line 1 column 2"},
      {"[7, []]", any_stroke,
       "invalid length 2, expected struct Stroke with 10 elements at line 1 column 7"},
      {R"({"id":7,"points":[],"color":[0,0,0,255],"tool":"Brush"})", any_stroke,
       "missing field `base_width` at line 1 column 55"},
      {R"({"id":-7})", any_stroke, "invalid value: integer `-7`, expected u64 at line 1 column 8"},
      {"[[7]]", any_strokes,
       "invalid length 1, expected struct Stroke with 10 elements at line 1 column 4"},
      {"{}", any_strokes, "invalid type: map, expected a sequence at line 1 column 1"},
      {"[1]", any_strokes, "invalid type: integer `1`, expected struct Stroke at line 1 column 2"},
      {R"({"Eraser": 1})", any_tool,
       "invalid type: integer `1`, expected unit at line 1 column 12"},
      {R"("brush")", any_tool,
       "unknown variant `brush`, expected `Brush` or `Eraser` at line 1 column 7"},
      {"1", any_tool, "expected value at line 1 column 1"},
      {"[]", any_tool, "expected value at line 1 column 1"},
      {R"({"pos": [10.5], "width": 3})", any_point,
       "invalid length 1, expected a tuple of size 2 at line 1 column 14"},
      {"[[1,2]]", any_point,
       "invalid length 1, expected struct StrokePoint with 2 elements at line 1 column 7"},
      {R"({"pos":[0,0],"h_in":[0,0]})", any_anchor, "missing field `h_out` at line 1 column 26"},
      {"[[0,0],[0,0]]", any_anchor,
       "invalid length 2, expected struct Anchor with 3 elements at line 1 column 13"},
      {R"("conic")", any_kind,
       "unknown variant `conic`, expected one of `Linear`, `Radial`, `Conic` at line 1 column 7"},
      {R"({"Conic":null)", any_kind, "EOF while parsing an object at line 1 column 13"},
  });
  // A variant may also be an object with its name as the key and null as the value; it reads the
  // same as the bare string.
  EXPECT_EQ(read_ok<StrokeTool>(R"({"Eraser": null})", read_stroke_tool), StrokeTool::Eraser);
  EXPECT_EQ(read_ok<GradientKind>(R"("Conic")", read_gradient_kind), GradientKind::Conic);
  EXPECT_EQ(read_ok<StrokePoint>("[[10.5, 20], 3]", read_stroke_point),
            (StrokePoint{{10.5f, 20.0f}, 3.0f}));
}

TEST(StrokeJson, CompactAndPrettyForms) {
  const Stroke s{.id = 7,
                 .points = {{{10.0f, 20.5f}, 3.0f}},
                 .color = {0, 0, 0, 255},
                 .base_width = 3.0f,
                 .z = 4.0};
  // Whole floats keep a `.0`, while the id and colour channels are written as integers. Absent
  // optionals are written as null, not left out.
  EXPECT_EQ(
      test::written(Layout::Compact, [&](JsonWriter& w) { write_stroke(w, s); }),
      R"({"id":7,"points":[{"pos":[10.0,20.5],"width":3.0}],"color":[0,0,0,255],"base_width":3.0,"tool":"Brush","fill":false,"z":4.0,"gradient":null,"anchors":null,"smooth":true})");
  const std::string pretty =
      test::written(Layout::Pretty, [&](JsonWriter& w) { write_stroke(w, s); });
  // Pretty output puts each member on its own line, indented by two spaces, with a space after the
  // colon.
  EXPECT_NE(pretty.find("\n  \"gradient\": null,\n  \"anchors\": null,\n"), std::string::npos);
}

// One NaN or infinite point must not make the file unreadable.
TEST(StrokeJson, NonFinitePointsWriteZero) {
  const float inf = std::numeric_limits<float>::infinity();
  // JSON has no spelling for NaN or infinity. All three non-finite float values are covered, plus
  // NaN in the double `z`.
  const Stroke s{.id = 1,
                 .points = {{{std::numeric_limits<float>::quiet_NaN(), inf}, -inf}},
                 .base_width = 1,
                 .z = std::numeric_limits<double>::quiet_NaN()};
  const std::string text =
      test::written(Layout::Compact, [&](JsonWriter& w) { write_stroke(w, s); });
  EXPECT_NE(text.find(R"({"pos":[0.0,0.0],"width":0.0})"), std::string::npos) << text;
  const Stroke back = read_ok<Stroke>(text, read_stroke);
  EXPECT_EQ(back.points[0], (StrokePoint{{0, 0}, 0}));
  EXPECT_EQ(back.z, 0.0);
}

TEST(StrokeJson, RoundTripBothLayouts) {
  std::vector<Stroke> strokes;
  // These numbers lose data on a careless path: the id is the largest 64-bit unsigned value, which
  // a double cannot hold, 3.4028235e38 is the largest float, and 0.30000000000000004 needs 17
  // digits to stay apart from 0.3.
  strokes.push_back(
      Stroke{.id = 18446744073709551615ull,
             .points = {{{1.5f, -2.25f}, 0.1f}, {{1e-7f, 3.4028235e38f}, 7}},
             .color = {10, 20, 30, 40},
             .base_width = 12.5f,
             .tool = StrokeTool::Eraser,
             .fill = true,
             .z = 0.30000000000000004,
             .gradient = Gradient{GradientKind::Conic, {0, 0}, {4, 4}, {{0.5f, {1, 2, 3, 4}}}},
             .anchors = PenPath{{{{1, 1}, {0, 0}, {2, 2}}}, true},
             .smooth = false});
  // The opposite case: no points, and no gradient or anchors.
  strokes.push_back(Stroke{.id = 2});
  std::string compact;
  // Compact must come first, because the pretty pass compares its stripped text with the compact
  // text saved here.
  for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
    const std::string text =
        test::written(layout, [&](JsonWriter& w) { write_strokes(w, strokes); });
    EXPECT_EQ(read_ok<std::vector<Stroke>>(text, read_strokes), strokes);
    if (layout == Layout::Compact) {
      compact = text;
    } else {
      EXPECT_EQ(test::strip_whitespace(text), compact);
    }
  }
}

}  // namespace
}  // namespace morv
