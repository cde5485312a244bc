/*
 * Checks that the language starts as French and that tr picks its first or second text by the
 * language set at the time of the call.
 */
#include "i18n.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(Language, FrenchAtStartAndTrFollowsTheSetter) {
  EXPECT_EQ(current_language(), Language::Fr);
  EXPECT_EQ(tr("Calque", "Layer"), "Calque");
  set_current_language(Language::En);
  EXPECT_EQ(tr("Calque", "Layer"), "Layer");
  set_current_language(Language::Fr);
  EXPECT_EQ(tr("Calque", "Layer"), "Calque");
  EXPECT_EQ(language_debug_name(Language::Fr), "Fr");
  EXPECT_EQ(language_debug_name(Language::En), "En");
  EXPECT_EQ(static_cast<int>(Language::En), 1);
}

}  // namespace
}  // namespace morv
