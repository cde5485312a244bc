/*
 * Pins down what JsonReader and the record layer above it accept, which values they yield, and the
 * exact text and position of their errors. Tables of cases pair an input with a reader and the
 * expected message, and run through one shared helper; tests of values drive a JsonReader
 * directly. The later tests define small types of their own, a recursive list for the nesting
 * limit and a four-field record for the rules on defaults, so that they do not depend on the real
 * formats.
 */
#include "format/json_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "format/record_reader.hpp"
#include "format/stroke_json.hpp"
#include "format/subtypes_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::ReadCase;

// Skipping discards a value but still checks its syntax, so most syntax errors can be provoked
// without a typed reader.
bool skip(JsonReader& r) { return r.skip_value(); }
bool any_f32(JsonReader& r) {
  float v;
  return r.read_f32(v);
}
bool any_f64(JsonReader& r) {
  double v;
  return r.read_f64(v);
}
bool any_u64(JsonReader& r) {
  uint64_t v;
  return read_u64(r, v);
}
bool any_i32(JsonReader& r) {
  int32_t v;
  return r.read_i32(v);
}
bool any_rgba(JsonReader& r) {
  Rgba v;
  return read_rgba(r, v);
}
bool any_gradient(JsonReader& r) {
  Gradient g;
  return read_gradient(r, g);
}
bool any_point(JsonReader& r) {
  StrokePoint p;
  return read_stroke_point(r, p);
}
bool any_stroke(JsonReader& r) {
  Stroke s;
  return read_stroke(r, s);
}
bool any_kind(JsonReader& r) {
  GradientKind k;
  return read_gradient_kind(r, k);
}
bool any_string(JsonReader& r) {
  std::string s;
  return r.read_string(s);
}

void check(std::initializer_list<ReadCase> cases) { test::check_reads(cases); }

TEST(JsonReader, SyntaxMessages) {
  check({
      {"", skip, "EOF while parsing a value at line 1 column 0"},
      {R"({"a":1)", skip, "EOF while parsing an object at line 1 column 6"},
      {"[1", skip, "EOF while parsing a list at line 1 column 2"},
      {R"("abc)", skip, "EOF while parsing a string at line 1 column 4"},
      {R"({"a" 1})", skip, "expected `:` at line 1 column 6"},
      {"[1 2]", skip, "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", skip, "expected `,` or `}` at line 1 column 8"},
      {"trux", skip, "expected ident at line 1 column 4"},
      {"@", skip, "expected value at line 1 column 1"},
      {"{1:2}", skip, "key must be a string at line 1 column 2"},
      {"[1,]", skip, "trailing comma at line 1 column 4"},
      {R"({"a":1,})", skip, "trailing comma at line 1 column 8"},
      {"1 2", skip, "trailing characters at line 1 column 3"},
      {R"("\q")", skip, "invalid escape at line 1 column 3"},
      {"-x", skip, "invalid number at line 1 column 2"},
      {"01", skip, "invalid number at line 1 column 2"},
      {"1.e5", skip, "invalid number at line 1 column 3"},
      {"1e400", any_f64, "number out of range at line 1 column 5"},
      {"\"\xff\"", skip, "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", skip, "invalid unicode code point at line 1 column 2"},
      {R"("\udc00")", skip, "invalid unicode code point at line 1 column 7"},
      {"\"a\x01\"", skip,
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\ud800x")", skip, "lone leading surrogate in hex escape at line 1 column 8"},
      {R"("\ud800\u0041")", skip, "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\u12x4")", skip, "unexpected end of hex escape at line 1 column 6"},
  });
}

// The anchors of an error position: closing brackets, closing quotes, peeked
// bytes, the end of the text.
TEST(JsonReader, ErrorPositions) {
  // A fixed-size array treats too many and too few elements differently: a fifth colour component
  // is trailing characters at that element, column 12, while a short array is an invalid length at
  // the closing bracket.
  check({
      {R"({"pos":[0,0]})", any_point, "missing field `width` at line 1 column 13"},
      {"[7, []]", any_stroke,
       "invalid length 2, expected struct Stroke with 10 elements at line 1 column 7"},
      {R"("conic")", any_kind,
       "unknown variant `conic`, expected one of `Linear`, `Radial`, `Conic` at line 1 column 7"},
      {R"({"kind":"Linear","kind":"Radial"})", any_gradient,
       "duplicate field `kind` at line 1 column 23"},
      {"[0,0,0", any_rgba, "EOF while parsing a list at line 1 column 6"},
      {"[0,0,0,255,1]", any_rgba, "trailing characters at line 1 column 12"},
      {"", any_rgba, "EOF while parsing a value at line 1 column 0"},
      {"{\n  \"kind\": \"Linear\",\n  \"from\": [0, 0]\n}", any_gradient,
       "missing field `to` at line 4 column 1"},
      // A line feed ends its line: the position after it is the next line, column 0.
      {"[0,\n", any_rgba, "EOF while parsing a value at line 2 column 0"},
      // Columns count bytes: "é" takes two.
      {"\"\xC3\xA9\" x", skip, "trailing characters at line 1 column 6"},
  });
}

TEST(JsonReader, ValueErrors) {
  // An integer field goes by spelling, not value: 3.0 and 1e5 count as floating point and are
  // refused although both are whole. Scalars are reported at their last byte, but a list or object
  // of the wrong type at its opening bracket, before its contents are read.
  check({
      {"3.0", any_u64, "invalid type: floating point `3.0`, expected u64 at line 1 column 3"},
      {"1e5", any_u64, "invalid type: floating point `100000.0`, expected u64 at line 1 column 3"},
      {"-1", any_u64, "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"18446744073709551616", any_u64,
       "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 20"},
      {"[0,0,0,256]", any_rgba, "invalid value: integer `256`, expected u8 at line 1 column 10"},
      {"[0,0,0]", any_rgba, "invalid length 3, expected an array of length 4 at line 1 column 7"},
      {"2147483648", any_i32,
       "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
      {"null", any_f32, "invalid type: null, expected f32 at line 1 column 4"},
      {R"("x")", any_f32, "invalid type: string \"x\", expected f32 at line 1 column 3"},
      {"true", any_f32, "invalid type: boolean `true`, expected f32 at line 1 column 4"},
      {"[1]", any_f32, "invalid type: sequence, expected f32 at line 1 column 1"},
      {"{}", any_f32, "invalid type: map, expected f32 at line 1 column 1"},
      {"7", any_string, "invalid type: integer `7`, expected a string at line 1 column 1"},
      {R"({"pos":[0,0],"pos":[0,0],"width":1})", any_point,
       "duplicate field `pos` at line 1 column 18"},
      {"nul", any_f32, "EOF while parsing a value at line 1 column 3"},
      {"nulx", any_f32, "expected ident at line 1 column 4"},
  });
}

TEST(JsonReader, NumbersReadExactly) {
  struct NumCase {
    std::string_view text;
    double want;
  };
  uint64_t id = 0;
  JsonReader r("18446744073709551615");
  ASSERT_TRUE(read_u64(r, id));
  EXPECT_EQ(id, std::numeric_limits<uint64_t>::max());
  // Minus zero is the one negative spelling an unsigned field takes; -1 is an error.
  JsonReader neg_zero("-0");
  ASSERT_TRUE(read_u64(neg_zero, id));
  EXPECT_EQ(id, 0u);
  int32_t i = 0;
  JsonReader low("-2147483648");
  // The magnitude 2147483648 does not fit an int32_t, so the sign has to be applied before the
  // range check or in a wider type.
  ASSERT_TRUE(low.read_i32(i));
  EXPECT_EQ(i, std::numeric_limits<int32_t>::min());

  // f32 fields: integers convert, the range beyond f32 gives infinity, an
  // underflow gives zero (with its sign) or a subnormal.
  const NumCase f32_cases[] = {
      {"3", 3.0},
      {"0.1", static_cast<double>(0.1f)},
      {"1e39", std::numeric_limits<double>::infinity()},
      {"-1e39", -std::numeric_limits<double>::infinity()},
      {"1e-50", 0.0},
      {"1e-40", static_cast<double>(1e-40f)},
      {"16777217", 16777216.0},
  };
  for (const NumCase& c : f32_cases) {
    SCOPED_TRACE(std::string(c.text));
    JsonReader fr(c.text);
    // Starts at a value no case expects, so a read that succeeds without storing anything is
    // noticed.
    float f = -1;
    ASSERT_TRUE(fr.read_f32(f) && fr.expect_end());
    EXPECT_EQ(static_cast<double>(f), c.want);
  }
  JsonReader tiny("-1e-400");
  double d = 1;
  ASSERT_TRUE(tiny.read_f64(d));
  // An f64 underflow also keeps its sign, unlike an f64 overflow such as 1e400, which is an error.
  // Comparing with 0.0 alone cannot tell -0.0 apart, hence signbit.
  EXPECT_TRUE(d == 0.0 && std::signbit(d));
}

TEST(JsonReader, StringsDecodeEscapesAndUtf8) {
  JsonReader r(R"("a\u00e9\ud83d\ude00\n\/\"\\ )"
               "\xE2\x82\xAC\"");
  std::string s;
  ASSERT_TRUE(r.read_string(s));
  EXPECT_EQ(s, "a\xC3\xA9\xF0\x9F\x98\x80\n/\"\\ \xE2\x82\xAC");
  // A member name written with an escape matches the key it decodes to.
  JsonReader key(R"({"p\u006fs":[1,2],"width":3})");
  StrokePoint p;
  ASSERT_TRUE(read_stroke_point(key, p));
  EXPECT_EQ(p, (StrokePoint{{1, 2}, 3}));
}

// Long strings are scanned many bytes at a time: an escape, a multi-byte
// character, a closing quote or a control byte at any offset is still seen.
TEST(JsonReader, LongStringsSeeEveryByteThatMatters) {
  // Each special sequence is inserted at offsets 0 to 69, so it falls at every place within a
  // block and across block borders. At least one letter always follows it, so it is never the last
  // thing before the closing quote.
  const std::string plain(70, 'a');
  for (size_t at = 0; at < plain.size(); ++at) {
    SCOPED_TRACE(at);
    const std::string head = plain.substr(0, at), tail = plain.substr(at);
    const struct {
      std::string inside;
      std::string decoded;
    } cases[] = {{"\\n", "\n"}, {"\xC3\xA9", "\xC3\xA9"}, {"\\\"", "\""}};
    for (const auto& c : cases) {
      const std::string text = "\"" + head + c.inside + tail + "\"";
      JsonReader r(text);
      std::string s;
      ASSERT_TRUE(r.read_string(s));
      EXPECT_EQ(s, head + c.decoded + tail);
      EXPECT_TRUE(r.expect_end());
    }
    // The string has to end at the first bare quote. The rest of the text is left unread, which is
    // why the end is not checked here.
    const std::string early = "\"" + head + "\"" + tail + "\"";
    JsonReader quoted(early);
    std::string s;
    ASSERT_TRUE(quoted.read_string(s));
    EXPECT_EQ(s, head);
    const std::string raw = "\"" + head + '\x01' + tail + "\"";
    JsonReader control(raw);
    EXPECT_FALSE(control.read_string(s));
    // The opening quote takes column 1 and the head the next `at` columns, so the control byte
    // stands at `at` + 2; with an empty head that is column 2.
    EXPECT_EQ(control.error().column, at + 2);
  }
}

// A test-only recursive list of lists: every level takes one of the allowance.
struct Nest {
  std::vector<Nest> children;
};
// Passes itself as the element reader, so each nested list goes back through read_list, which is
// where the allowance is charged.
bool read_nest(JsonReader& r, Nest& out) { return read_list(r, out.children, read_nest); }

TEST(JsonReader, NestingAllowance) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 127 levels are the deepest that still read; the 128th opening bracket is refused at its own
  // column.
  const std::string ok_text = nested(127);
  JsonReader ok(ok_text);
  Nest n;
  EXPECT_TRUE(read_nest(ok, n));
  EXPECT_EQ(ok.allowance(), JsonReader::kNestingAllowance);

  const std::string deep_text = nested(128);
  JsonReader deep(deep_text);
  Nest m;
  EXPECT_FALSE(read_nest(deep, m));
  EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded at line 1 column 128");
  // Levels are given back on failure too, so the reader's count stays balanced whichever way a
  // nested read ends.
  EXPECT_EQ(deep.allowance(), JsonReader::kNestingAllowance);

  // Skipped members take nothing from the allowance, however deep.
  const std::string skipped = R"({"junk":)" + nested(100000) + R"(,"pos":[1,2],"width":3})";
  // StrokePoint has no `junk` member, so its value is skipped. Reading `width` afterwards proves
  // that the reader resumed right behind the last of the 100000 closing brackets.
  JsonReader sr(skipped);
  StrokePoint p;
  ASSERT_TRUE(read_stroke_point(sr, p)) << sr.error().to_string();
  EXPECT_EQ(p.width, 3.0f);
}

// A record whose first field has a default: its empty array form reports the
// position of the first required field.
struct Pair {
  uint32_t count = 5;
  std::string name;
  std::optional<std::string> note;
  bool flag = true;
};
// Object members find their entry by name, array elements by place. Reordering the entries
// therefore changes the array form and the lengths reported below.
constexpr Field<Pair> kPairFields[] = {
    {"count", Need::Default, [](JsonReader& r, Pair& p) { return read_u32(r, p.count); }},
    {"name", Need::Required, [](JsonReader& r, Pair& p) { return r.read_string(p.name); }},
    {"note", Need::Optional,
     [](JsonReader& r, Pair& p) { return read_optional(r, p.note, read_text); }},
    {"flag", Need::Default, [](JsonReader& r, Pair& p) { return r.read_bool(p.flag); }},
};
// The text given here is quoted in error messages as what was expected.
constexpr RecordKind<Pair> kPair{"struct Pair", kPairFields};
bool any_pair(JsonReader& r) {
  Pair p;
  return read_record(r, kPair, p);
}

TEST(RecordReader, ArrayFormLengthIsAFieldPosition) {
  // For an empty array `count` (index 0) can fall back to its default, so the first gap is `name`
  // at index 1, and the message says length 1. `note` at index 2 blocks the two-element array,
  // though an object may omit it. `flag` has a default, so three elements are enough.
  check({
      {"[]", any_pair, "invalid length 1, expected struct Pair with 4 elements at line 1 column 2"},
      // An optional field is required in the array form.
      {R"([1,"a"])", any_pair,
       "invalid length 2, expected struct Pair with 4 elements at line 1 column 7"},
      {R"([1,"a",null])", any_pair, "ok"},
      {R"([1,"a",null,true,0])", any_pair, "trailing characters at line 1 column 18"},
      {R"([1,"a",null,true,])", any_pair, "trailing comma at line 1 column 18"},
      {R"({"count":1})", any_pair, "missing field `name` at line 1 column 11"},
      {R"({"name":"a"})", any_pair, "ok"},
      {"5", any_pair, "invalid type: integer `5`, expected struct Pair at line 1 column 1"},
  });
  // With only `name` present, the other members must still hold the initial values of Pair: 5, no
  // note, and true.
  auto read = read_json_text<Pair>(R"({"name":"a"})",
                                   [](JsonReader& r, Pair& p) { return read_record(r, kPair, p); });
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->count, 5u);
  EXPECT_FALSE(read->note.has_value());
  EXPECT_TRUE(read->flag);
}

}  // namespace
}  // namespace morv
