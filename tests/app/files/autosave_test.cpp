// The autosave on a stepped clock, the answers of the recovery window and the
// clean-exit rule, with a temporary HOME.
#include "app/files/autosave.hpp"

#include <gtest/gtest.h>

#include <cstring>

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

  // Reported again after a success.
  ASSERT_EQ(std::remove(h.recovery().c_str()), 0);
  const std::string folder = *h.env.user_folder(Env::Folder::State);
  ASSERT_EQ(std::remove(folder.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(folder, "x"));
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
    EXPECT_FALSE(recovery_file_present(h.env));
  }
}

TEST(Autosave, HeldWhileTheRecoveryQuestionWaits) {
  ProjectHome h;
  h.put_recovery("{}");
  h.app.recovery_pending = true;
  add_layer(h.app);
  h.autosave_after(60);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), "{}");
  // Answered: the next check catches up at once.
  discard_recovery(h.app);
  h.autosave_after(0);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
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
  h.app.recovery_pending = true;
  add_layer(h.app);
  restore_recovery(h.app);
  EXPECT_FALSE(h.app.recovery_pending);
  EXPECT_EQ(*h.app.status.message, "Document restored.");
  EXPECT_FALSE(h.app.status.error);
  EXPECT_EQ(h.app.document.size, (Size2u{321, 123}));
  EXPECT_EQ(h.app.document.layers[0].strokes.size(), 1u);
  EXPECT_EQ(h.app.document.layers[0].raster.get_pixel(2, 2), 0xff00ff00u);
  EXPECT_TRUE(h.app.history.undo_list.empty());
  EXPECT_FALSE(h.app.saved_revision) << "a restored document was never saved";
  EXPECT_TRUE(has_unsaved_changes(h.app));
  // Kept on disk so that a second crash does not lose it.
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
  EXPECT_EQ(h.app.last_autosaved_revision, h.app.history.revision);
  h.autosave_after(30);
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
}

TEST(RestoreRecovery, FailuresAreReportedOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file at the path
    bool home;
    std::string status;
  };
  const Case cases[] = {
      {"no HOME", std::nullopt, false, "Impossible de restaurer : dossier utilisateur introuvable"},
      {"vanished", std::nullopt, true,
       std::string("Impossible de restaurer : fichier illisible : ") + std::strerror(ENOENT)},
      {"cut short", "{\"layers\":[", true,
       "Impossible de restaurer : projet JSON invalide : EOF while parsing a list at line 1 "
       "column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    if (!c.home) h.env = FakeEnv();
    if (c.file) h.put_recovery(*c.file);
    h.app.recovery_pending = true;
    add_layer(h.app);
    const std::string before = compact(h.app);
    restore_recovery(h.app);
    EXPECT_FALSE(h.app.recovery_pending);
    EXPECT_EQ(*h.app.status.message, c.status);
    EXPECT_TRUE(h.app.status.error);
    EXPECT_EQ(compact(h.app), before) << "the document stays";
    if (c.file) {
      EXPECT_FALSE(file_exists(h.recovery())) << "offered only once";
      EXPECT_EQ(ProjectHome::bytes(h.recovery() + ".bad"), *c.file) << "but not lost";
    }
  }
}

TEST(RestoreRecovery, EnglishNoHomeText) {
  ProjectHome h;
  set_current_language(Language::En);
  h.env = FakeEnv();
  restore_recovery(h.app);
  EXPECT_EQ(*h.app.status.message, "Couldn't restore : couldn't find user home directory");
}

TEST(DiscardRecovery, DeletesTheFileAndLeavesTheStatus) {
  ProjectHome h;
  h.put_recovery("{}");
  ASSERT_TRUE(write_clean_exit_marker(h.env));
  h.app.recovery_pending = true;
  h.app.set_status("kept");
  const std::string before = compact(h.app);
  discard_recovery(h.app);
  EXPECT_FALSE(h.app.recovery_pending);
  EXPECT_FALSE(file_exists(h.recovery()));
  EXPECT_FALSE(clean_exit_marker_present(h.env));
  EXPECT_EQ(*h.app.status.message, "kept");
  EXPECT_EQ(compact(h.app), before);
}

TEST(CleanExit, KeepsUnsavedWorkAndNothingElse) {
  struct Case {
    const char* name;
    bool edit, pending, saved, restored;
    // What the recovery file holds afterwards: none when it is gone, "{}"
    // when untouched, else the document.
    std::optional<std::string> file_kind;
    // The clean-exit marker afterwards (an older run's marker lies there
    // before): only a file this exit kept, or one still waiting, has it.
    bool marker;
  };
  const Case cases[] = {
      {"unsaved edit", true, false, false, false, "document", true},
      {"no edit", false, false, false, false, std::nullopt, false},
      {"saved after the edit", true, false, true, false, std::nullopt, false},
      {"question unanswered", true, true, false, false, "{}", true},
      {"restored, not edited", false, false, false, true, "document", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    h.put_recovery("{}");
    ASSERT_TRUE(write_clean_exit_marker(h.env));
    if (c.restored) {
      h.put_recovery(write_document_json(recovered_document(), Layout::Compact));
      restore_recovery(h.app);
    }
    if (c.edit) add_layer(h.app);
    if (c.saved) {
      h.dialogs->script(h.home / "s.json");
      save_project(h.app);
      finish_background_save(h.app);
      h.put_recovery("{}");  // another run's file: the exit still deletes it
    }
    h.app.recovery_pending = c.pending;
    h.app.on_exit();
    if (!c.file_kind) {
      EXPECT_FALSE(file_exists(h.recovery()));
    } else if (*c.file_kind == "{}") {
      EXPECT_EQ(ProjectHome::bytes(h.recovery()), "{}");
    } else {
      EXPECT_EQ(ProjectHome::bytes(h.recovery()), compact(h.app));
    }
    EXPECT_EQ(clean_exit_marker_present(h.env), c.marker);
  }
}

TEST(CleanExit, AFailedWriteLeavesNoMarker) {
  ProjectHome h;
  // The file cannot be replaced: a folder that is not empty holds its name.
  ASSERT_TRUE(create_folders(h.recovery() + "/inside"));
  ASSERT_TRUE(write_clean_exit_marker(h.env));
  add_layer(h.app);
  h.app.on_exit();
  EXPECT_FALSE(recovery_file_present(h.env));
  EXPECT_FALSE(clean_exit_marker_present(h.env)) << "nothing this exit kept";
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
    EXPECT_FALSE(h.app.pending_replacement);
    EXPECT_EQ(h.app.frame_output.close_wanted, c.ends);
    EXPECT_EQ(file_exists(saved), c.answer == UnsavedAnswer::Save);
    if (c.ends) {
      EXPECT_TRUE(h.app.on_exit());
    }
  }
}

}  // namespace
}  // namespace morv
