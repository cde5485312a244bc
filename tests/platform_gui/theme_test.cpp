/*
 * Drives the remembered desktop answer through light, dark and none; light is set just before
 * none, so the final dark cannot be a leftover.
 */
#include "platform/gui/theme.hpp"

#include <gtest/gtest.h>

namespace morv::platform {
namespace {

TEST(SystemTheme, TheDesktopAnswerOrDark) {
  remember_system_theme(false);
  EXPECT_EQ(system_theme(), SystemTheme::Light);
  remember_system_theme(true);
  EXPECT_EQ(system_theme(), SystemTheme::Dark);
  remember_system_theme(false);
  remember_system_theme(std::nullopt);
  EXPECT_EQ(system_theme(), SystemTheme::Dark) << "no answer gives dark";
}

}  // namespace
}  // namespace morv::platform
