// A settings folder that cannot be written never hides a command's own
// outcome: the failure joins the command's message.
#include <gtest/gtest.h>

#include "app/app_settings.hpp"
#include "app/files/project_commands.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

TEST(SettingsFailure, JoinsTheSavedAndOpenedMessages) {
  ProjectHome h;
  // A file where the settings folder should be: every settings write fails.
  ASSERT_TRUE(write_file_atomically(h.home / ".config", "x"));
  const std::string path = h.home / "mine.json";
  h.dialogs->script(path);
  save_project(h.app);
  finish_background_save(h.app);
  flush_settings(h.app);
  EXPECT_EQ(h.app.status.message, "Projet enregistré : " + path +
                                      " · Impossible d'enregistrer les réglages : Not a directory");
  EXPECT_TRUE(h.app.status.error);
  EXPECT_TRUE(file_exists(path)) << "the project itself was saved";

  h.app.status = {};
  open_project_at(h.app, path);
  h.finish_jobs();
  flush_settings(h.app);
  EXPECT_EQ(h.app.status.message,
            "Projet ouvert. · Impossible d'enregistrer les réglages : Not a directory");
  EXPECT_TRUE(h.app.status.error);
}

// The running editor switches first, so that a failed write still changes
// it; the other keys are kept.
TEST(SettingsFailure, ALanguageSwitchHoldsWhetherOrNotItIsWritten) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable);
    ProjectHome h;
    if (!writable) {
      ASSERT_TRUE(write_file_atomically(h.home / ".config", "x"));
    }
    change_settings(h.app, [](Settings& s) { s.palette = {{1, 2, 3}}; });
    switch_language(h.app, Language::En);
    EXPECT_EQ(current_language(), Language::En);
    const Settings written = testing::written_settings(h.app);
    if (!writable) {
      EXPECT_EQ(h.app.status.message, "Couldn't save the settings : Not a directory");
      continue;
    }
    EXPECT_FALSE(h.app.status.message);
    EXPECT_EQ(written.lang, "en");
    EXPECT_EQ(written.palette.size(), 1u);
    switch_language(h.app, Language::Fr);
    EXPECT_EQ(testing::written_settings(h.app).lang, "fr");
  }
}

}  // namespace
}  // namespace morv
