// A settings folder that cannot be written never hides a command's own
// outcome: the failure joins the command's message.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_settings.hpp"
#include "app/files/project_commands.hpp"
#include "prefs/kept_settings.hpp"
#include "support/deadline.hpp"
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
    set_palette(h.app, {{1, 2, 3}});
    set_language(h.app, Language::En);
    EXPECT_EQ(current_language(), Language::En);
    const Settings written = testing::written_settings(h.app);
    if (!writable) {
      EXPECT_EQ(h.app.status.message, "Couldn't save the settings : Not a directory");
      continue;
    }
    EXPECT_FALSE(h.app.status.message);
    EXPECT_EQ(written.lang, "en");
    EXPECT_EQ(written.palette.size(), 1u);
    set_language(h.app, Language::Fr);
    EXPECT_EQ(testing::written_settings(h.app).lang, "fr");
  }
}

// A failure told in French and then a switch to English: the status line
// tells it in English alone.
TEST(SettingsFailure, TheFailureIsToldAgainInTheNewLanguage) {
  ProjectHome h;
  set_current_language(Language::Fr);
  ASSERT_TRUE(write_file_atomically(h.home / ".config", "x"));
  set_palette(h.app, {{1, 2, 3}});
  flush_settings(h.app);
  EXPECT_EQ(h.app.status.message, "Impossible d'enregistrer les réglages : Not a directory");
  set_language(h.app, Language::En);
  EXPECT_EQ(h.app.status.message, "Couldn't save the settings : Not a directory");
  flush_settings(h.app);
  EXPECT_EQ(h.app.status.message, "Couldn't save the settings : Not a directory");
  EXPECT_TRUE(h.app.status.error);
  set_current_language(Language::Fr);
}

// The disk is full when a project is opened and has room again before the
// user quits: the frames write the change again a few seconds later, with
// no other change to carry it; a disk still full is told by the exit.
TEST(SettingsFailure, AFailedWriteIsWrittenAgainByTheFramesAndTheExit) {
  for (const bool room_again : {true, false}) {
    SCOPED_TRACE(room_again);
    ProjectHome h;
    ASSERT_TRUE(write_file_atomically(h.home / ".config", "x"));
    add_recent_project(h.app, "/a.json");
    ASSERT_TRUE(testing::wait_until([&] {
      collect_settings_writes(h.app);
      return h.app.status.message.has_value();
    }));
    if (room_again) {
      ASSERT_TRUE(std::filesystem::remove(h.home / ".config"));
    }
    h.clock.monotonic += kSettingsRetrySeconds;
    ASSERT_TRUE(testing::wait_until([&] {
      collect_settings_writes(h.app);
      return !room_again || file_exists(h.home / ".config/morvantine/settings.json");
    }));
    if (room_again) {
      EXPECT_EQ(load_settings(*h.app.env).recent_projects, (std::vector<std::string>{"/a.json"}));
    }
    const std::optional<std::string> told = flush_settings(h.app);
    EXPECT_EQ(told.has_value(), !room_again);
  }
}

}  // namespace
}  // namespace morv
