/*
 * Checks the UTF-8 and text helpers on well-formed, broken and empty input. Decoding and counting
 * are held to the same rule for bad bytes, and the counter then serves as the width measure for
 * the shortening tests.
 */
#include "base/text_util.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(TextUtil, Utf8ValidationAndLossyDecoding) {
  EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9 \xe2\x88\x92 \xf0\x9f\x98\x80"));
  // In order: a byte that cannot start a character, a sequence cut short, a surrogate, an overlong
  // form and a value above U+10FFFF.
  for (const char* bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_valid_utf8(bad));
  }
  EXPECT_EQ(utf8_lossy("\xe2\x88"), "\xef\xbf\xbd\xef\xbf\xbd") << "one U+FFFD per bad byte";
}

TEST(TextUtil, DecodesScalarsAndReplacesEachInvalidByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ascii", "ab", U"ab"},
      {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00e9\u20ac\U0001F600"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"truncated sequence", "\xE2\x82z", U"\uFFFD\uFFFDz"},
      {"truncated at the end", "a\xF0\x9F", U"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected);
    // The count must match the decoded length for broken text too: "\xE2\x82z" counts as 3, two
    // replacements and the z.
    EXPECT_EQ(count_scalars(c.bytes), c.expected.size());
  }
}

TEST(TextUtil, TrimAndLowerCase) {
  EXPECT_EQ(trim_unicode("\xe3\x80\x80 \t fr_FR\n\xc2\xa0"), "fr_FR");
  EXPECT_EQ(trim_unicode(" \xe2\x80\x8b "), "\xe2\x80\x8b") << "zero-width space is not white";
  EXPECT_EQ(trim_unicode("   "), "");
  // The literals are split because a hex escape takes in every hex digit that follows, and the C
  // of "CRAN" is one.
  EXPECT_EQ(to_lower_utf8("\xc3\x89"
                          "CRAN \xc5\x92 \xd0\x96 \xce\xa3"),
            "\xc3\xa9"
            "cran \xc5\x93 \xd0\xb6 \xcf\x83");
  EXPECT_EQ(to_lower_ascii("FR_fr \xc3\x89"), "fr_fr \xc3\x89");
}

TEST(TextUtil, ShortenKeepsBothEndsOrTheStart) {
  // One unit per character, whatever its byte length.
  const auto width = [](std::string_view t) { return static_cast<float>(count_scalars(t)); };
  struct Case {
    const char* text;
    float max;
    const char* in_middle;
    const char* at_end;
  };
  // The ellipsis takes one unit of the limit. With 6, five characters remain, and the odd one goes
  // to the end: "ab" and "hij". A lone ellipsis is returned even when the limit is 0, but empty
  // text stays empty.
  const Case cases[] = {
      {"fits exactly", 12, "fits exactly", "fits exactly"},
      {"abcdefghij", 9, "abcd\u2026ghij", "abcdefgh\u2026"},
      {"abcdefghij", 6, "ab\u2026hij", "abcde\u2026"},
      {"éèêëàâ", 4, "é\u2026àâ", "éèê\u2026"},
      {"abc", 1, "\u2026", "\u2026"},
      {"abc", 0, "\u2026", "\u2026"},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shorten_in_middle(c.text, c.max, width), c.in_middle);
    EXPECT_EQ(shorten_at_end(c.text, c.max, width), c.at_end);
  }
  const std::string error =
      "Impossible d'ouvrir « /home/ann/Documents/projets/affiche.json » : EOF while parsing a "
      "list at line 2479 column 22";
  // Of the 60 units 59 are left for text, enough at the end for the 22 characters that give the
  // position of the error.
  const std::string shown = shorten_in_middle(error, 60, width);
  EXPECT_EQ(count_scalars(shown), 60u);
  EXPECT_TRUE(shown.ends_with("at line 2479 column 22")) << shown;
}

}  // namespace
}  // namespace morv
