// An App in a temporary HOME with scripted file dialogs and a clock stepped
// by hand, for the project, autosave and recovery tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/files/autosave.hpp"
#include "app/files/background_saves.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "io/recovery.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv::testing {

class ProjectHome {
 public:
  ProjectHome() : env(home.home_env()), dialogs(std::make_shared<FakeFileDialogs>()) {
    set_current_language(Language::Fr);
    app.env = &env;
    app.file_dialogs = dialogs;
    clock.monotonic = 1000.0;
    app.clock = &clock;
    app.autosave_clock = clock.monotonic;
  }
  ~ProjectHome() { set_current_language(Language::Fr); }
  ProjectHome(const ProjectHome&) = delete;
  ProjectHome& operator=(const ProjectHome&) = delete;

  // The App's own recovery copy, and the one file older editors shared.
  std::string recovery() const { return *recovery_path(env, app.recovery.own_name); }
  std::string shared_recovery() const { return *recovery_path(env, kSharedRecoveryName); }
  // The file's bytes, or "<missing>".
  static std::string bytes(const std::string& path) {
    auto read = read_whole_file(path);
    return read ? *read : "<missing>";
  }
  // A copy left in the shared file by an older editor, offered to the App
  // as its start finds it; with its clean-exit marker when kept at close.
  void put_recovery(const std::string& text, bool kept_at_close = false) {
    ASSERT_TRUE(create_folders(*env.user_folder(Env::Folder::State)));
    ASSERT_TRUE(write_file_atomically(shared_recovery(), text));
    if (kept_at_close) {
      ASSERT_TRUE(write_clean_exit_marker(env, kSharedRecoveryName));
    }
    find_left_recovery_copies(app);
  }
  // The App's own copy as an earlier autosave of this run left it.
  void put_own_recovery(const std::string& text) {
    ASSERT_TRUE(create_folders(*env.user_folder(Env::Folder::State)));
    ASSERT_TRUE(write_file_atomically(recovery(), text));
  }
  // Moves the clock on, runs one autosave check and waits for the job it
  // started.
  void autosave_after(double seconds) {
    clock.monotonic += seconds;
    autosave_recovery_file(app);
    finish_background_save(app);
  }

  // Waits for the background jobs an open, an import or a project save
  // started, and for the ones their ends started in turn (the rest of a
  // drop, the replacement that follows a save).
  void finish_jobs() {
    do {
      while (long_job_running(app)) finish_long_job(app);
      finish_background_save(app);
    } while (long_job_running(app));
  }

  TempFolder home;
  FakeEnv env;
  std::shared_ptr<FakeFileDialogs> dialogs;
  FakeClock clock;
  App app;
};

}  // namespace morv::testing
