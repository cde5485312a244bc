// The autosave on a stepped clock, the answers of the recovery window, the
// clean-exit rule and two editors sharing one state folder, with a
// temporary HOME.
#include "app/files/autosave.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/commands/document/document_actions.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/project_commands.hpp"
#include "format/document_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "io/snapshot_writer.hpp"
#include "support/document_diff.hpp"
#include "support/project_home.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

// The document as the autosave writes it: its pixels encoded in a copy.
Document encoded(const App& app) {
  Document doc = app.document;
  EXPECT_TRUE(encode_document_pixels(doc));
  return doc;
}

// The recovery file's expected bytes: the document as held, compact.
std::string compact(const App& app) { return write_document_json(encoded(app), Layout::Compact); }

TEST(Autosave, WritesTheFirstChangeAtThirtyWholeSeconds) {
  ProjectHome h;
  h.autosave_after(45);
  EXPECT_FALSE(file_exists(h.recovery())) << "no change, nothing written";

  // The last pass was at 1045; a change at 1050 waits for the pass at 1075.
  h.clock.monotonic += 5;
  h.app.document.format_version = 0;
  h.app.document.layers[0].raster.set_pixel(1, 1, 0xff0000ffu);
  add_layer(h.app);
  h.autosave_after(24.9);
  EXPECT_FALSE(file_exists(h.recovery()));
  h.autosave_after(0.1);
  ASSERT_TRUE(file_exists(h.recovery()));
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_NE(ProjectHome::bytes(h.recovery()).find("\"format_version\":0"), std::string::npos);
  EXPECT_TRUE(h.app.document.layers[0].raster_png.empty()) << "encoded in a snapshot only";
  EXPECT_EQ(h.app.last_autosaved_revision, h.app.history.revision);
  auto read = open_project(h.recovery());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(testing::document_difference(*read, encoded(h.app)), "layer 0: raster tiles")
      << "equal in every stored field; tiles are decoded only by installation";
  EXPECT_EQ(write_document_json(*read, Layout::Compact), compact(h.app));

  // Undoing back to the written state is a change too.
  const std::string written = ProjectHome::bytes(h.recovery());
  h.app.history.undo(h.app.document);
  ASSERT_TRUE(h.app.history.undo_list.empty());
  h.autosave_after(30);
  EXPECT_EQ(h.app.last_autosaved_revision, h.app.history.revision);
  EXPECT_NE(ProjectHome::bytes(h.recovery()), written);
}

TEST(Autosave, TheClockRestartsEvenWhenNothingIsWritten) {
  ProjectHome h;
  h.autosave_after(30);  // a pass without a change: the clock moves to 1030
  h.clock.monotonic += 1;
  add_layer(h.app);
  h.autosave_after(28.5);  // 1059.5: 29.5 s since the last pass
  EXPECT_FALSE(file_exists(h.recovery()));
  h.autosave_after(0.5);
  EXPECT_TRUE(file_exists(h.recovery()));

  // A clock reading earlier than the last pass tells nothing.
  add_layer(h.app);
  const double last = h.app.autosave_clock;
  h.autosave_after(-100);
  EXPECT_EQ(h.app.autosave_clock, last);
  EXPECT_NE(h.app.last_autosaved_revision, h.app.history.revision);
}

TEST(Autosave, AFailedWriteIsRetriedByTheNextPass) {
  ProjectHome h;
  // The per-user folder cannot be made while ".local" is a regular file.
  ASSERT_TRUE(write_file_atomically(h.home / ".local", "x"));
  add_layer(h.app);
  h.autosave_after(30);
  EXPECT_EQ(h.app.last_autosaved_revision, 0u) << "not marked as written";
  ASSERT_EQ(std::remove((h.home / ".local").c_str()), 0);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_EQ(h.app.last_autosaved_revision, h.app.history.revision);

  // Pixels that cannot be embedded: nothing is written, and it is retried.
  h.app.document.layers[0].raster.set_pixel(0, 0, 0xff0000ffu);
  h.app.document.layers[0].raster.set_pixel(60000, 0, 0xff0000ffu);
  add_layer(h.app);
  const std::string before = ProjectHome::bytes(h.recovery());
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), before);
  EXPECT_NE(h.app.last_autosaved_revision, h.app.history.revision);
}

// A failing autosave says so once, keeps trying at its pace, and its later
// success leaves the status line alone.
TEST(Autosave, AFailureIsReportedOnceAndRetried) {
  ProjectHome h;
  ASSERT_TRUE(write_file_atomically(h.home / ".local", "x"));
  add_layer(h.app);
  h.autosave_after(30);
  ASSERT_TRUE(h.app.status.message);
  EXPECT_TRUE(h.app.status.error);
  EXPECT_EQ(h.app.status.message->rfind("Sauvegarde automatique impossible : ", 0), 0u)
      << *h.app.status.message;
  h.app.set_status("something else");
  add_layer(h.app);
  h.autosave_after(30);
  EXPECT_EQ(*h.app.status.message, "something else") << "reported once";
  EXPECT_EQ(h.app.last_autosaved_revision, 0u);

  ASSERT_EQ(std::remove((h.home / ".local").c_str()), 0);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_EQ(*h.app.status.message, "something else");
  EXPECT_FALSE(h.app.status.error);

  // Reported again after a success. The folder keeps this editor's lock
  // file; a folder that is not empty takes the copy's name instead.
  ASSERT_EQ(std::remove(h.recovery().c_str()), 0);
  ASSERT_TRUE(create_folders(h.recovery() + "/inside"));
  add_layer(h.app);
  h.autosave_after(30);
  EXPECT_TRUE(h.app.status.error);
}

// Changes made while the job runs are written by the next pass: the job
// saved its snapshot's revision.
TEST(Autosave, ChangesDuringTheJobWaitForTheNextPass) {
  ProjectHome h;
  add_layer(h.app);
  h.clock.monotonic += 30;
  autosave_recovery_file(h.app);
  const std::string written = compact(h.app);
  const uint64_t revision = h.app.history.revision;
  add_layer(h.app);
  finish_background_save(h.app);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), written);
  EXPECT_EQ(h.app.last_autosaved_revision, revision);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
}

// A job still running when another document is installed: an autosave's
// revision is not the new document's, and a project save is still reported.
TEST(Autosave, AJobOfAReplacedDocumentLeavesTheNewOneUnsaved) {
  for (bool project : {false, true}) {
    SCOPED_TRACE(project ? "project save" : "autosave");
    ProjectHome h;
    for (int i = 0; i < 3; ++i) add_layer(h.app);
    if (project) {
      h.dialogs->script(h.home / "p.json");
      save_project(h.app);
    } else {
      h.clock.monotonic += 30;
      autosave_recovery_file(h.app);
    }
    ASSERT_TRUE(h.app.background_saves.writer->busy());
    (void)install_document(h.app, make_blank_document(10, 10));
    add_layer(h.app);
    finish_background_save(h.app);
    EXPECT_EQ(h.app.last_autosaved_revision, 0u);
    EXPECT_EQ(h.app.saved_revision, 0u);
    EXPECT_TRUE(has_unsaved_changes(h.app));
    if (project) {
      EXPECT_EQ(*h.app.status.message, "Projet enregistré : " + h.home / "p.json");
    }
  }
}

TEST(Autosave, NothingWithoutHome) {
  for (const char* home : {"unset", ""}) {
    SCOPED_TRACE(home);
    ProjectHome h;
    h.env = FakeEnv();
    if (std::string(home).empty()) h.env.set("HOME", "");
    h.app.document.layers[0].raster.set_pixel(1, 1, 0xff0000ffu);
    add_layer(h.app);
    h.autosave_after(30);
    EXPECT_FALSE(h.app.background_saves.writer->busy()) << "no job started";
    EXPECT_FALSE(file_exists(h.home / ".local"));
    EXPECT_FALSE(recovery_file_present(h.env, h.app.recovery.own_name));
  }
}

// The left copy and this editor's own are different files: the autosave
// runs while the question waits and leaves the left copy as it was.
TEST(Autosave, RunsWhileTheRecoveryQuestionWaits) {
  ProjectHome h;
  h.put_recovery("{}");
  add_layer(h.app);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.shared_recovery()), "{}");
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_TRUE(h.app.recovery.pending());
}

Document recovered_document() {
  Document doc = make_blank_document(321, 123);
  doc.layers[0].strokes.push_back(
      Stroke{.id = 4, .points = {{{5, 5}, 2}, {{80, 40}, 2}}, .color = {1, 2, 3, 255}, .z = 1});
  doc.layers[0].raster.set_pixel(2, 2, 0xff00ff00u);
  EXPECT_TRUE(encode_document_pixels(doc));
  return doc;
}

TEST(RestoreRecovery, TheRestoredDocumentIsWrittenBackAtOnce) {
  ProjectHome h;
  set_current_language(Language::En);
  h.put_recovery(write_document_json(recovered_document(), Layout::Compact));
  add_layer(h.app);
  restore_recovery(h.app, 0);
  EXPECT_FALSE(h.app.recovery.pending());
  EXPECT_EQ(*h.app.status.message, "Document restored.");
  EXPECT_FALSE(h.app.status.error);
  EXPECT_EQ(h.app.document.size, (Size2u{321, 123}));
  EXPECT_EQ(h.app.document.layers[0].strokes.size(), 1u);
  EXPECT_EQ(h.app.document.layers[0].raster.get_pixel(2, 2), 0xff00ff00u);
  EXPECT_TRUE(h.app.history.undo_list.empty());
  EXPECT_FALSE(h.app.saved_revision) << "a restored document was never saved";
  EXPECT_TRUE(has_unsaved_changes(h.app));
  // Kept on disk as this editor's own copy, so that a second crash does not
  // lose it; the left copy has then done its work.
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_FALSE(file_exists(h.shared_recovery()));
  EXPECT_FALSE(file_exists(h.shared_recovery() + ".lock"));
  EXPECT_EQ(h.app.last_autosaved_revision, h.app.history.revision);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
}

TEST(RestoreRecovery, FailuresAreReportedOnce) {
  struct Case {
    const char* name;
    std::string file;
    bool home;     // HOME still set when the answer comes
    bool vanish;   // the file removed between the start and the answer
    std::string status;
  };
  const Case cases[] = {
      {"no HOME", "{}", false, false,
       "Impossible de restaurer : dossier utilisateur introuvable"},
      {"vanished", "{}", true, true,
       std::string("Impossible de restaurer : fichier illisible : ") + std::strerror(ENOENT)},
      {"cut short", "{\"layers\":[", true, false,
       "Impossible de restaurer : projet JSON invalide : EOF while parsing a list at line 1 "
       "column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    h.put_recovery(c.file);
    const std::string path = h.shared_recovery();
    if (c.vanish) {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }
    if (!c.home) h.env = FakeEnv();
    add_layer(h.app);
    const std::string before = compact(h.app);
    restore_recovery(h.app, 0);
    EXPECT_FALSE(h.app.recovery.pending());
    EXPECT_EQ(*h.app.status.message, c.status);
    EXPECT_TRUE(h.app.status.error);
    EXPECT_EQ(compact(h.app), before) << "the document stays";
    if (c.home && !c.vanish) {
      EXPECT_FALSE(file_exists(path)) << "offered only once";
      EXPECT_EQ(ProjectHome::bytes(path + ".bad"), c.file) << "but not lost";
    }
  }
}

TEST(RestoreRecovery, EnglishNoHomeText) {
  ProjectHome h;
  set_current_language(Language::En);
  h.put_recovery("{}");
  h.env = FakeEnv();
  restore_recovery(h.app, 0);
  EXPECT_EQ(*h.app.status.message, "Couldn't restore : couldn't find user home directory");
}

TEST(DiscardRecovery, DeletesTheFileAndLeavesTheStatus) {
  ProjectHome h;
  h.put_recovery("{}", true);
  ASSERT_TRUE(h.app.recovery.left[0].kept_at_close);
  h.app.set_status("kept");
  const std::string before = compact(h.app);
  discard_recovery(h.app, 0);
  EXPECT_FALSE(h.app.recovery.pending());
  for (const char* suffix : {"", ".clean-exit", ".lock"}) {
    EXPECT_FALSE(file_exists(h.shared_recovery() + suffix)) << suffix;
  }
  EXPECT_EQ(*h.app.status.message, "kept");
  EXPECT_EQ(compact(h.app), before);
}

TEST(CleanExit, KeepsUnsavedWorkAndNothingElse) {
  struct Case {
    const char* name;
    bool edit, pending, saved, restored;
    // Whether this editor's copy holds the document afterwards (else it is
    // gone), with its clean-exit marker beside it.
    bool kept;
  };
  const Case cases[] = {
      {"unsaved edit", true, false, false, false, true},
      {"no edit", false, false, false, false, false},
      {"saved after the edit", true, false, true, false, false},
      {"question unanswered", true, true, false, false, true},
      {"restored, not edited", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    if (c.pending) h.put_recovery("{}", true);
    if (c.restored) {
      h.put_recovery(write_document_json(recovered_document(), Layout::Compact));
      restore_recovery(h.app, 0);
    }
    if (c.edit) add_layer(h.app);
    if (c.saved) {
      h.autosave_after(30);
      ASSERT_TRUE(file_exists(h.recovery()));
      h.dialogs->script(h.home / "s.json");
      save_project(h.app);
      finish_background_save(h.app);
    }
    EXPECT_TRUE(h.app.on_exit());
    if (c.kept) {
      EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
    } else {
      EXPECT_FALSE(file_exists(h.recovery()));
    }
    EXPECT_EQ(clean_exit_marker_present(h.env, h.app.recovery.own_name), c.kept);
    EXPECT_FALSE(file_exists(h.recovery() + ".lock")) << "nothing of this run is in use";
    if (c.pending) {
      // Still waiting for an answer, as the older run left it.
      EXPECT_EQ(ProjectHome::bytes(h.shared_recovery()), "{}");
      EXPECT_TRUE(clean_exit_marker_present(h.env, kSharedRecoveryName));
    }
  }
}

TEST(CleanExit, AFailedWriteLeavesNoMarker) {
  ProjectHome h;
  // The file cannot be replaced: a folder that is not empty holds its name.
  ASSERT_TRUE(create_folders(h.recovery() + "/inside"));
  ASSERT_TRUE(write_clean_exit_marker(h.env, h.app.recovery.own_name));
  add_layer(h.app);
  h.app.on_exit();
  EXPECT_FALSE(recovery_file_present(h.env, h.app.recovery.own_name));
  EXPECT_FALSE(clean_exit_marker_present(h.env, h.app.recovery.own_name))
      << "nothing this exit kept";
}

// A full disk or a read-only state folder: the close asks rather than let
// the unsaved work go, and only the user's answer ends the run without it.
TEST(CleanExit, WorkThatCannotBeKeptIsAskedAbout) {
  struct Case {
    const char* name;
    UnsavedAnswer answer;
    bool ends;
  };
  for (const Case& c : {Case{"save", UnsavedAnswer::Save, true},
                        Case{"don't save", UnsavedAnswer::DontSave, true},
                        Case{"cancel", UnsavedAnswer::Cancel, false}}) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    // The file cannot be replaced: a folder that is not empty holds its name.
    ASSERT_TRUE(create_folders(h.recovery() + "/inside"));
    add_layer(h.app);
    EXPECT_FALSE(h.app.on_exit()) << "the run goes on";
    ASSERT_TRUE(h.app.pending_replacement);
    EXPECT_EQ(h.app.pending_replacement->kind, DocumentReplacement::Kind::Close);
    EXPECT_FALSE(h.app.close_keep_error.empty());
    const std::string saved = h.home / "kept.json";
    h.dialogs->script(saved);
    answer_unsaved_changes(h.app, c.answer);
    // A Save closes once its write has ended.
    finish_background_save(h.app);
    EXPECT_FALSE(h.app.pending_replacement);
    EXPECT_EQ(h.app.frame_output.close_wanted, c.ends);
    EXPECT_EQ(file_exists(saved), c.answer == UnsavedAnswer::Save);
    if (c.ends) {
      EXPECT_TRUE(h.app.on_exit());
    }
  }
}

// Two editors of one user sharing the state folder, each an App: a step is
// what one of them does; a new start afterwards offers what the gone ones
// kept. Only the copies of editors no longer running are offered, each with
// the document its editor last kept.
TEST(RecoveryCopies, EachEditorKeepsItsOwn) {
  enum class Step { AutosaveA, AutosaveB, SaveA, KillA, KillB, ExitA };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // The editors whose copies the new start offers: 'A' or 'B', with
    // whether that copy was kept at a clean exit.
    std::vector<std::pair<char, bool>> offered;
  };
  const Case cases[] = {
      {"a save deletes only the saver's copy",
       {Step::AutosaveA, Step::AutosaveB, Step::SaveA, Step::KillB},
       {{'B', false}}},
      {"an autosave leaves the other's copy",
       {Step::AutosaveB, Step::AutosaveA, Step::KillB},
       {{'B', false}}},
      {"both killed", {Step::AutosaveA, Step::AutosaveB, Step::KillA, Step::KillB},
       {{'A', false}, {'B', false}}},
      {"a clean exit and a kill",
       {Step::AutosaveA, Step::AutosaveB, Step::ExitA, Step::KillB},
       {{'A', true}, {'B', false}}},
      {"saved, then killed", {Step::AutosaveA, Step::SaveA, Step::KillA}, {}},
      {"running editors' copies stay theirs", {Step::AutosaveA, Step::AutosaveB}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder home;
    const FakeEnv env = home.home_env();
    auto dialogs = std::make_shared<FakeFileDialogs>();
    FakeClock clock;
    clock.monotonic = 1000.0;
    const auto editor = [&] {
      auto app = std::make_unique<App>();
      app->env = &env;
      app->file_dialogs = dialogs;
      app->clock = &clock;
      app->autosave_clock = clock.monotonic;
      return app;
    };
    std::map<char, std::unique_ptr<App>> running;
    running['A'] = editor();
    running['B'] = editor();
    // What each editor's copy holds, by editor.
    std::map<char, std::string> kept;
    for (const Step step : c.steps) {
      const char who = step == Step::AutosaveB || step == Step::KillB ? 'B' : 'A';
      App& app = *running.at(who);
      switch (step) {
        case Step::AutosaveA:
        case Step::AutosaveB:
          // Each editor's document differs from the other's.
          add_layer(app);
          if (who == 'B') add_layer(app);
          clock.monotonic += 30;
          autosave_recovery_file(app);
          finish_background_save(app);
          kept[who] = compact(app);
          break;
        case Step::SaveA:
          dialogs->script(home / "a.json");
          save_project(app);
          finish_background_save(app);
          kept.erase(who);
          break;
        case Step::ExitA:
          add_layer(app);
          ASSERT_TRUE(app.on_exit());
          kept[who] = compact(app);
          running.erase(who);
          break;
        case Step::KillA:
        case Step::KillB:
          running.erase(who);  // no exit work: its locks die with it
          break;
      }
    }
    const std::unique_ptr<App> next = editor();
    find_left_recovery_copies(*next);
    std::vector<std::pair<std::string, bool>> offered, expected;
    for (const LeftRecoveryCopy& copy : next->recovery.left) {
      offered.emplace_back(ProjectHome::bytes(*recovery_path(env, copy.name)), copy.kept_at_close);
    }
    for (const auto& [who, at_close] : c.offered) expected.emplace_back(kept.at(who), at_close);
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    // A third start while this one asks finds nothing more to offer.
    const std::unique_ptr<App> third = editor();
    find_left_recovery_copies(*third);
    EXPECT_FALSE(third->recovery.pending());
    if (offered.size() != 2) continue;
    // Each answered on its own: the first discarded, the second restored.
    const std::string second = next->recovery.left[1].name;
    discard_recovery(*next, 0);
    ASSERT_TRUE(next->recovery.pending());
    restore_recovery(*next, 0);
    EXPECT_FALSE(next->recovery.pending());
    EXPECT_FALSE(recovery_file_present(env, second)) << "kept as the restoring editor's own";
    EXPECT_EQ(ProjectHome::bytes(*recovery_path(env, next->recovery.own_name)), compact(*next));
  }
}

// Newest first, by when each copy was last written.
TEST(RecoveryCopies, OfferedNewestFirst) {
  ProjectHome h;
  const std::vector<std::string> names = {"recovery-1-a.json", std::string(kSharedRecoveryName),
                                          "recovery-2-b.json"};
  const time_t seconds[] = {2000, 3000, 1000};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = *recovery_path(h.env, names[i]);
    ASSERT_TRUE(create_private_folders(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(write_file_atomically(path, "{}"));
    const timespec times[2] = {{seconds[i], 0}, {seconds[i], 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  find_left_recovery_copies(h.app);
  std::vector<std::string> order;
  for (const LeftRecoveryCopy& copy : h.app.recovery.left) order.push_back(copy.name);
  EXPECT_EQ(order, (std::vector<std::string>{names[1], names[0], names[2]}));
}

}  // namespace
}  // namespace morv
