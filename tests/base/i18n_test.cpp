/*
 * Checks that translated text follows the current language and that Mac key glyphs in labels
 * become Linux key names.
 */
#include "base/i18n.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(Language, FrenchAtStartAndTrFollowsTheSetter) {
  // Holds only if no earlier test in the same program has left another language set, which is also
  // why the test ends in French.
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

TEST(PlatformShortcutText, WritesKeyChordsAsLinuxDoes) {
  struct Case {
    const char* spec;
    const char* shown;
  };
  // Modifiers come out as Ctrl, Alt, Shift whatever the glyph order, so "⌥⌘C" gives "Ctrl+Alt+C".
  // A plus that already joins a glyph to a word is not doubled, but in "(⌘+)" it is the key
  // itself, hence "Ctrl++". "⌘/Ctrl" collapses to one "Ctrl".
  const Case cases[] = {
      {"Ouvrir… (⌘O)", "Ouvrir… (Ctrl+O)"},
      {"⌥⌘C", "Ctrl+Alt+C"},
      {"⌘⇧I", "Ctrl+Shift+I"},
      {"Rétablir (⌘⇧Z)", "Rétablir (Ctrl+Shift+Z)"},
      {"⌘[", "Ctrl+["},
      {"Copie d'abord un style (⌥⌘C).", "Copie d'abord un style (Ctrl+Alt+C)."},
      {"⌥+clic = définir la source", "Alt+clic = définir la source"},
      {"⇧/⌘+clic : ajouter", "Shift/Ctrl+clic : ajouter"},
      {"⇧+clic : plage · ⌘/Ctrl+clic : ajouter", "Shift+clic : plage · Ctrl+clic : ajouter"},
      {"⌘±/0 zoom · ⌘Z", "Ctrl+±/0 zoom · Ctrl+Z"},
      {"Zoom arrière (⌘−)", "Zoom arrière (Ctrl+−)"},
      {"Zoom avant (⌘+)", "Zoom avant (Ctrl++)"},
      {"Zoom in (⌘+) · ⌥+click", "Zoom in (Ctrl++) · Alt+click"},
      {"no glyph at all", "no glyph at all"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(platform_shortcut_text(c.spec), c.shown);
  }
}

}  // namespace
}  // namespace morv
