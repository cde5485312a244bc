/*
 * Checks two toolbar actions on an App by their effects: choosing a tool, with the brush settings
 * and status it brings, and folding a toolbar group, with the settings written for it. The
 * language is shared by the whole process, so the test that changes it also puts it back.
 */
#include "app/tool_actions.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

// Restores French on every way out of a test, as later tests expect French messages.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

TEST(ChooseTool, PencilAppliesTheFinePencilBrushEveryTime) {
  LanguageReset reset;
  for (auto [language, status] : {std::pair{Language::Fr, "Pinceau appliqué « Crayon fin »."},
                                  std::pair{Language::En, "Brush applied « Fine pencil »."}}) {
    set_current_language(language);
    App app;
    // Choosing the current tool again must still reset the brush and replace the old error.
    app.tool = Tool::Pencil;  // already current
    app.brush_width = 30.0f;
    app.set_error("échec");
    choose_tool(app, Tool::Pencil);
    EXPECT_EQ(app.tool, Tool::Pencil);
    EXPECT_EQ(app.brush_width, 2.0f);
    EXPECT_EQ(app.hardness, 0.9f);
    EXPECT_EQ(app.stabilization, 0.15f);
    EXPECT_EQ(app.pressure_strength, 0.9f);
    EXPECT_EQ(app.status.message, status);
    EXPECT_FALSE(app.status.error);
  }
  // Star, by contrast, keeps the width of 6 and sets no status.
  App app;
  choose_tool(app, Tool::Star);
  EXPECT_EQ(app.tool, Tool::Star);
  EXPECT_EQ(app.brush_width, 6.0f);
  EXPECT_FALSE(app.status.message);
}

TEST(ToggleToolbarGroup, WritesTheSetAtOnceAndHoldsWhenTheWriteFails) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  // A home where the per-user folder cannot be made: a file stands where it
  // would go. Made before the editor, which tries its failed write once more
  // as it ends.
  testing::TempFolder blocked;
  ASSERT_TRUE(write_file_atomically(blocked / ".config", "x"));
  const FakeEnv blocked_env = blocked.home_env();
  App app;
  app.env = &env;
  toggle_toolbar_group(app, "photo_retouch");
  toggle_toolbar_group(app, "drawing");
  // photo_retouch starts folded, so its toggle removes it, while drawing is added.
  const std::set<std::string> want{"composition", "drawing", "local_effects"};
  EXPECT_EQ(app.collapsed_toolbar_groups, want);
  const auto stored = testing::written_settings(app).collapsed_toolbar_groups;
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), want);
  EXPECT_FALSE(app.status.message);

  app.env = &blocked_env;
  app.kept_settings.reset();
  toggle_toolbar_group(app, "drawing");
  // Forces the write, which fails here. The group stays unfolded in the app all the same.
  flush_settings(app);
  EXPECT_FALSE(app.collapsed_toolbar_groups.contains("drawing"));
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(app.status.message->starts_with("Impossible d'enregistrer les réglages : "));
}

}  // namespace
}  // namespace morv
