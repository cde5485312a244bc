#include "ui/icon_fonts.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(IconFonts, BothFontsAreEmbeddedWhole) {
  const auto regular = icon_font_regular();
  const auto fill = icon_font_fill();
  EXPECT_EQ(regular.size(), 488636u);
  EXPECT_EQ(fill.size(), 449252u);
  // TrueType files start with the version 1.0 tag.
  const unsigned char tag[4] = {0, 1, 0, 0};
  EXPECT_TRUE(std::equal(tag, tag + 4, regular.begin()));
  EXPECT_TRUE(std::equal(tag, tag + 4, fill.begin()));
}

}  // namespace
}  // namespace morv
