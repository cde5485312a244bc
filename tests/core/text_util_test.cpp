/*
 * Checks that decoding turns each byte of a broken sequence into its own U+FFFD and resumes at the
 * next good character.
 */
#include "text_util.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(TextUtil, DecodesScalarsAndReplacesEachInvalidByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ascii", "ab", U"ab"},
      {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"é€😀"},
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
    // Counting must agree with decoding: "a\xF0\x9F" gives 3, the letter and one for each of the
    // two stray bytes.
    EXPECT_EQ(count_scalars(c.bytes), c.expected.size());
  }
}

}  // namespace
}  // namespace morv
