#include "text_util.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(TextUtil, Utf8ValidationAndLossyDecoding) {
  EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9 \xe2\x88\x92 \xf0\x9f\x98\x80"));
  for (const char* bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_valid_utf8(bad));
  }
  EXPECT_EQ(decode_utf8_lossy("a\xff"
                              "b"),
            (std::vector<char32_t>{U'a', 0xFFFD, U'b'}));
  EXPECT_EQ(utf8_lossy("\xe2\x88"), "\xef\xbf\xbd") << "a truncated sequence is one U+FFFD";
  EXPECT_EQ(utf8_char_count("\xc3\xa9t\xc3\xa9"), 3u);
}

TEST(TextUtil, TrimAndLowerCase) {
  EXPECT_EQ(trim_unicode("\xe3\x80\x80 \t fr_FR\n\xc2\xa0"), "fr_FR");
  EXPECT_EQ(trim_unicode(" \xe2\x80\x8b "), "\xe2\x80\x8b") << "zero-width space is not white";
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(to_lower_utf8("\xc3\x89"
                          "CRAN \xc5\x92 \xd0\x96 \xce\xa3"),
            "\xc3\xa9"
            "cran \xc5\x93 \xd0\xb6 \xcf\x83");
  EXPECT_EQ(to_lower_ascii("FR_fr \xc3\x89"), "fr_fr \xc3\x89");
}

}  // namespace
}  // namespace morv
