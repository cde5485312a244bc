// Save project, Open… and Open recent on an App with scripted dialogs and a
// temporary HOME.
#include "app/files/project_commands.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "app/commands/document/document_actions.hpp"
#include "format/document_json.hpp"
#include "io/embedded_pixels.hpp"
#include "io/project_file.hpp"
#include "io/snapshot_writer.hpp"
#include "jobs/disposer.hpp"
#include "prefs/settings_store.hpp"
#include "support/document_diff.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

// Content in every stored part that a save encodes: a painted raster, a
// stroke, a guide.
void draw_something(App& app) {
  // Written straight into the raster, so `raster_png` stays empty. Later tests check that it is
  // still empty to show that a save encoded its own copy and not the live document.
  app.document.layers[0].raster.set_pixel(3, 4, 0xff0000ffu);
  app.document.guides.push_back({false, 40.0f});
  // Of the three changes this one goes through a command, so a call leaves one undo entry.
  // FailureLeavesTheDocumentAndReports counts on that number.
  add_stroke_element(app, Stroke{.points = {{{1, 2}, 3}, {{50, 60}, 3}}, .color = {9, 8, 7, 255}});
}

TEST(SaveProject, WritesAnIndentedCopyWithVersionOne) {
  struct Case {
    Language language;
    const char* name;
    const char* filter;
    const char* saved;
  };
  for (const Case& c :
       {Case{Language::Fr, "dessin.json", "Projet Morvantine", "Projet enregistré"},
        Case{Language::En, "drawing.json", "Morvantine project", "Project saved"}}) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    set_current_language(c.language);
    draw_something(h.app);
    // Differs from the version a save writes, so the file's 1 and the document's untouched 0 can
    // be told apart below.
    h.app.document.format_version = 0;
    // Gives the save a recovery file to clear away; without it the check for its absence would
    // pass on a save that removed nothing.
    h.put_own_recovery("{}");
    const std::string path = h.home / "mine.json";
    h.dialogs->script(path);
    save_project(h.app);
    // Must be read before the background save is finished, because taking its outcome replaces
    // this text with the final one.
    EXPECT_EQ(*h.app.status.message, c.language == Language::Fr ? "Enregistrement…" : "Saving…");
    finish_background_save(h.app);

    ASSERT_EQ(h.dialogs->calls.size(), 1u);
    EXPECT_EQ(h.dialogs->calls[0].kind, FakeFileDialogs::Kind::Save);
    EXPECT_EQ(h.dialogs->calls[0].default_name, c.name);
    EXPECT_EQ(h.dialogs->calls[0].filters, (std::vector<FileFilter>{{c.filter, {"json"}}}));
    // Rebuilds the expected file by hand: copy the document, raise the version to 1, encode the
    // pixels, write it indented. Encoding happens on the copy, so the later check that the live
    // layer has no `raster_png` still means something.
    Document copy = h.app.document;
    EXPECT_EQ(copy.format_version, 0u) << "the document keeps its own version";
    copy.format_version = 1;
    ASSERT_TRUE(encode_document_pixels(copy));
    EXPECT_EQ(ProjectHome::bytes(path), write_document_json(copy, Layout::Pretty));
    EXPECT_TRUE(h.app.document.layers[0].raster_png.empty()) << "encoded in a snapshot only";
    EXPECT_EQ(*h.app.status.message, std::string(c.saved) + " : " + path);
    EXPECT_FALSE(h.app.status.error);
    EXPECT_EQ(testing::written_settings(h.app).recent_projects, (std::vector<std::string>{path}));
    EXPECT_FALSE(file_exists(h.recovery()));
    EXPECT_EQ(h.app.saved_revision, h.app.history.revision);

    // The recovery file stays gone until the next change has been autosaved.
    h.autosave_after(31);
    EXPECT_FALSE(file_exists(h.recovery()));
    // The same wait just before wrote nothing, since the document had not changed since the save.
    // The new layer is what gives the autosave something to write.
    add_layer(h.app);
    h.autosave_after(31);
    EXPECT_TRUE(file_exists(h.recovery()));
  }
}

// The saved document's recovery copy goes without the frame removing it: it
// is renamed aside at once and removed by the disposer. A copy autosaved
// before that removal ran is a new file and stays.
TEST(SaveProject, TheRecoveryCopyIsRemovedAwayFromTheFrame) {
  ProjectHome h;
  draw_something(h.app);
  h.autosave_after(30);
  const std::string old_copy = ProjectHome::bytes(h.recovery());
  // `bytes` gives "<missing>" for a file that isn't there, so this stops the test if the autosave
  // left no copy to set aside.
  ASSERT_NE(old_copy, "<missing>");
  const std::string state = *h.env.user_folder(Env::Folder::State);
  // Collects the contents of the temporaries and not their names, since a match with `old_copy`
  // shows that the file set aside is the former recovery file itself.
  const auto temporaries = [&] {
    std::vector<std::string> held;
    for (const FolderFile& f : regular_files_in(state)) {
      if (f.name.starts_with(".morvtmp-")) held.push_back(ProjectHome::bytes(state + "/" + f.name));
    }
    return held;
  };

  // The disposer is held up until the next copy has been written.
  std::promise<void> go;
  // `go` is declared after `h` and so is destroyed before it. If an ASSERT returns early,
  // destroying the unfulfilled promise makes the future ready, and the held job ends instead of
  // blocking the teardown of `h`.
  std::shared_future<void> gone_ahead = go.get_future().share();
  // Has to be queued before the save, so that the removal the save hands to the disposer lines up
  // behind this job.
  h.app.disposer->run([gone_ahead] { gone_ahead.wait(); });
  h.dialogs->script(h.home / "p.json");
  save_project(h.app);
  finish_background_save(h.app);
  EXPECT_FALSE(file_exists(h.recovery()));
  EXPECT_EQ(temporaries(), std::vector<std::string>{old_copy}) << "set aside, not yet removed";

  add_layer(h.app);
  h.autosave_after(31);
  const std::string new_copy = ProjectHome::bytes(h.recovery());
  ASSERT_NE(new_copy, "<missing>");
  // The hold must be lifted before `wait`, which would otherwise never return. After the wait the
  // removal has run, so the checks below see its final effect.
  go.set_value();
  h.app.disposer->wait();
  EXPECT_TRUE(temporaries().empty());
  // Shows that the removal went for the renamed file and not for whatever now lies at the recovery
  // path.
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), new_copy);
}

TEST(SaveProject, ProposesTheDocumentsOwnFile) {
  ProjectHome h;
  // Answers the dialog with a cancel, so the proposed name can be read between steps without
  // saving anything or changing the document's own file.
  const auto proposed = [&h] {
    h.dialogs->script(std::nullopt);
    save_project(h.app);
    return h.dialogs->calls.back().default_name;
  };
  // A failed ASSERT in here leaves just the lambda; the test body goes on with its next
  // expectation.
  const auto saved_to = [&h](const std::string& path) {
    h.dialogs->script(path);
    save_project(h.app);
    finish_background_save(h.app);
    ASSERT_FALSE(h.app.status.error) << *h.app.status.message;
  };
  EXPECT_EQ(proposed(), "dessin.json") << "never saved";
  saved_to(h.home / "mine.json");
  EXPECT_EQ(proposed(), h.home / "mine.json");
  saved_to(h.home / "other.json");
  EXPECT_EQ(proposed(), h.home / "other.json") << "the latest save";

  // Opened from a file: that file; a failed open keeps the document's own.
  open_project_at(h.app, h.home / "mine.json");
  h.finish_jobs();
  // The latest save went to other.json, so this name can come from the open alone.
  EXPECT_EQ(proposed(), h.home / "mine.json");
  open_project_at(h.app, h.home / "missing.json");
  h.finish_jobs();
  ASSERT_TRUE(h.app.status.error);
  EXPECT_EQ(proposed(), h.home / "mine.json");

  // A document that never was a file gets the default name again.
  new_document(h.app, 20, 10);
  // Changed after the document was made, which shows that the default name is picked when the
  // dialog is asked for and not when the document is created.
  set_current_language(Language::En);
  EXPECT_EQ(proposed(), "drawing.json");
}

TEST(SaveProject, CancelChangesNothing) {
  ProjectHome h;
  draw_something(h.app);
  // Nothing an autosave would write for this document looks like this, so finding the same bytes
  // at the end shows that the file was neither removed nor rewritten.
  h.put_own_recovery("{}");
  h.app.set_status("avant");
  add_recent_project(h.app, "/old.json");
  const auto saved_before = h.app.saved_revision;
  save_project(h.app);  // nothing scripted: cancelled
  EXPECT_EQ(h.dialogs->calls.size(), 1u);
  EXPECT_TRUE(h.app.document.layers[0].raster_png.empty());
  EXPECT_FALSE(h.app.background_saves.writer->busy());
  EXPECT_EQ(*h.app.status.message, "avant");
  EXPECT_EQ(testing::written_settings(h.app).recent_projects,
            (std::vector<std::string>{"/old.json"}));
  EXPECT_EQ(ProjectHome::bytes(h.recovery()), "{}");
  EXPECT_EQ(h.app.saved_revision, saved_before);
}

// A save answered while an autosave runs does not wait for it: it writes the
// document as it was when asked for, once the autosave's outcome is taken. A
// document replaced meanwhile still has its file written, and its outcome
// no longer concerns the new one.
TEST(SaveProject, WaitsBehindARunningAutosaveWithoutHoldingTheWindow) {
  ProjectHome h;
  draw_something(h.app);
  std::optional<ProjectSaveEnd> end;
  const auto save_to = [&](const std::string& path) {
    // Started first so that the writer is taken when the save is answered. That is what makes the
    // save queue, as checked below, instead of starting at once.
    ASSERT_TRUE(start_background_save(h.app, BackgroundSaves::Kind::Autosave));
    h.dialogs->script(path);
    save_project(h.app, [&](App&, ProjectSaveEnd e) { end = e; });
    EXPECT_TRUE(h.app.background_saves.queued);
    EXPECT_EQ(*h.app.status.message, "Enregistrement…");
  };
  // Taken before the layer is added. The save must record this revision and not the current one,
  // so that the added layer still counts as unsaved.
  const uint64_t asked = h.app.history.revision;
  save_to(h.home / "mine.json");
  add_layer(h.app);
  finish_background_save(h.app);
  EXPECT_EQ(end, ProjectSaveEnd::Saved);
  EXPECT_EQ(h.app.saved_revision, asked);
  const Result<Document> saved = open_project(h.home / "mine.json");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->layers.size(), 1u) << "the layer added after the answer";
  EXPECT_TRUE(file_exists(h.recovery())) << "the autosave was written first";

  // Emptied so that a value found after the second save could come only from its callback, which
  // must not run once the document has been replaced.
  end.reset();
  save_to(h.home / "other.json");
  new_document(h.app, 20, 10);
  finish_background_save(h.app);
  EXPECT_FALSE(end);
  EXPECT_TRUE(file_exists(h.home / "other.json"));
  // The new document must not inherit the path of the file written for the old one, although that
  // file does enter the recent projects below.
  EXPECT_FALSE(h.app.document_path);
  EXPECT_EQ(testing::written_settings(h.app).recent_projects.front(), h.home / "other.json");
}

TEST(SaveProject, FailuresAreReportedAndChangeNothing) {
  struct Case {
    const char* name;
    bool unencodable;
  };
  // The two cases fail at different points: "write" gets through the dialog and fails on the disk,
  // while "encoding" fails before a path is asked for and leaves the scripted answer unused.
  for (const Case& c : {Case{"write", false}, Case{"encoding", true}}) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    draw_something(h.app);
    if (c.unencodable) {
      // Tiles too far apart for one embedded picture.
      h.app.document.layers[0].raster.set_pixel(60000, 0, 0xff0000ffu);
    }
    h.put_own_recovery("{}");
    add_recent_project(h.app, "/old.json");
    // A regular file used as a folder in the path scripted next, which makes the write fail with
    // ENOTDIR.
    ASSERT_TRUE(write_file_atomically(h.home / "file", "x"));
    h.dialogs->script(h.home / "file/inside.json");
    const auto saved_before = h.app.saved_revision;
    const uint64_t autosaved_before = h.app.last_autosaved_revision;
    save_project(h.app);
    finish_background_save(h.app);

    const std::string label = "Impossible d'enregistrer le projet : ";
    ASSERT_TRUE(h.app.status.message);
    // `rfind` from position 0 can match only at the start, so this is a prefix test. The encoding
    // case is held to the label alone; the write case also has its full text checked.
    EXPECT_EQ(h.app.status.message->rfind(label, 0), 0u) << *h.app.status.message;
    if (!c.unencodable) {
      EXPECT_EQ(*h.app.status.message, label + std::strerror(ENOTDIR));
    } else {
      EXPECT_TRUE(h.dialogs->calls.empty()) << "no path is asked for a save that cannot succeed";
    }
    EXPECT_TRUE(h.app.status.error);
    EXPECT_EQ(testing::written_settings(h.app).recent_projects,
              (std::vector<std::string>{"/old.json"}));
    EXPECT_EQ(ProjectHome::bytes(h.recovery()), "{}");
    EXPECT_EQ(h.app.saved_revision, saved_before);
    EXPECT_EQ(h.app.last_autosaved_revision, autosaved_before);
  }
}

TEST(SaveProject, PathsAreShownAsText) {
  ProjectHome h;
  // A lone 0xE9 byte followed by a dot is not valid UTF-8. The file keeps that byte in its name,
  // while the status and the recent projects show U+FFFD in its place.
  const std::string path = h.home / "caf\xE9.json";
  h.dialogs->script(path);
  save_project(h.app);
  finish_background_save(h.app);
  EXPECT_TRUE(file_exists(path)) << "written at the path's own bytes";
  const std::string shown = h.home / "caf\uFFFD.json";
  EXPECT_EQ(*h.app.status.message, "Projet enregistré : " + shown);
  EXPECT_EQ(testing::written_settings(h.app).recent_projects, (std::vector<std::string>{shown}));
}

TEST(SaveProject, ItsFileIsKeptInTheSettingsUntilItEnds) {
  // One path that can be written and one that cannot, since "file" is a regular file: the pending
  // entry must go after a success and after a failure alike.
  for (const char* name : {"new.json", "file/inside.json"}) {
    SCOPED_TRACE(name);
    ProjectHome h;
    ASSERT_TRUE(write_file_atomically(h.home / "file", "x"));
    const std::string path = h.home / name;
    h.dialogs->script(path);
    save_project(h.app);
    // Checked while the save is still open. The entry has to reach the settings before the write
    // ends, because a killed process could not add it afterwards.
    EXPECT_EQ(testing::written_settings(h.app).pending_saves, (std::vector<std::string>{path}));
    finish_background_save(h.app);
    EXPECT_TRUE(testing::written_settings(h.app).pending_saves.empty())
        << "ended, whatever its outcome";
  }
}

// A first save to a folder no recent project lies in, killed mid-write: the
// next start still finds its temporary.
TEST(KilledSave, ItsTemporaryGoesAtTheNextStart) {
  struct Case {
    const char* name;
    bool old;           // the temporary is older than any running write
    bool gone, forgot;  // afterwards: the temporary, the pending save
  };
  for (const Case& c : {Case{"killed long ago", true, true, true},
                        Case{"killed moments ago, or still writing", false, false, false}}) {
    SCOPED_TRACE(c.name);
    ProjectHome h;
    ASSERT_TRUE(create_folders(h.home / "elsewhere"));
    const std::string temporary = h.home / "elsewhere/.morvtmp-killed0000";
    ASSERT_TRUE(write_file_atomically(temporary, "half a project"));
    if (c.old) {
      // Access time and modification time, both set to a moment in 2001, far older than a write
      // that could still be running.
      const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, temporary.c_str(), long_ago, 0), 0);
    }
    change_settings(h.app, {}, [&](Settings& s) {
      // The folder "ended" is never created, so the second save has no temporary left and is
      // dropped in both cases. The first depends on the age of its temporary.
      s.pending_saves = {h.home / "elsewhere/new.json", h.home / "ended/other.json"};
    });
    remove_temporaries_of_killed_saves(h.app);
    EXPECT_EQ(file_exists(temporary), !c.gone);
    std::vector<std::string> kept;
    // With the old temporary the list ends up empty; with the fresh one it holds
    // elsewhere/new.json alone, so that a later start can look for that temporary again.
    if (!c.forgot) kept.push_back(h.home / "elsewhere/new.json");
    EXPECT_EQ(testing::written_settings(h.app).pending_saves, kept)
        << "a save with nothing left is forgotten";
  }
}

TEST(OpenProjectDialog, FailureLeavesTheDocumentAndReports) {
  ProjectHome h;
  set_current_language(Language::En);
  draw_something(h.app);
  h.app.selection.insert(1);
  // The whole document as text, so that one comparison after the failed open covers everything the
  // format stores.
  const std::string before = write_document_json(h.app.document, Layout::Compact);
  const uint64_t revision = h.app.history.revision;
  h.dialogs->script(h.home / "gone.json");
  open_project_dialog(h.app);
  h.finish_jobs();
  EXPECT_EQ(h.dialogs->calls[0].kind, FakeFileDialogs::Kind::Open);
  EXPECT_EQ(h.dialogs->calls[0].filters,
            (std::vector<FileFilter>{{"Morvantine project", {"json"}}}));
  EXPECT_EQ(*h.app.status.message,
            std::string("Couldn't open the project : unreadable file : ") + std::strerror(ENOENT));
  EXPECT_TRUE(h.app.status.error);
  EXPECT_EQ(write_document_json(h.app.document, Layout::Compact), before);
  EXPECT_EQ(h.app.history.revision, revision);
  // The entry left by the stroke in `draw_something`: a failed open must not clear the history.
  EXPECT_EQ(h.app.history.undo_list.size(), 1u);
  EXPECT_TRUE(h.app.selection.contains(1));
  EXPECT_TRUE(testing::written_settings(h.app).recent_projects.empty());

  h.app.set_status("kept");
  // The one scripted answer was used up by the first dialog, so this one counts as cancelled.
  open_project_dialog(h.app);  // cancelled
  EXPECT_EQ(*h.app.status.message, "kept");
}

TEST(OpenProjectDialog, SavedThenOpenedEqualsTheOriginal) {
  // The original comes from a version-0 file.
  ProjectHome h;
  Document v0 = make_blank_document(300, 200);
  v0.format_version = 0;
  // Four different bytes with partial alpha, so a swapped or dropped channel would show in the
  // final comparison.
  v0.layers[0].raster.set_pixel(7, 7, 0x80402010u);
  // The JSON carries pixels as `raster_png`, so the raster has to be encoded before the document
  // is written out.
  ASSERT_TRUE(encode_document_pixels(v0));
  ASSERT_TRUE(write_file_atomically(h.home / "v0.json", write_document_json(v0, Layout::Pretty)));
  open_project_at(h.app, h.home / "v0.json");
  h.finish_jobs();
  draw_something(h.app);
  h.dialogs->script(h.home / "saved.json");
  save_project(h.app);
  finish_background_save(h.app);

  // A second App with its own home, so that what it shows after the open comes from the file and
  // not from state left by the save.
  ProjectHome other;
  other.put_own_recovery("{}");
  // Leaves an undo entry, and the next line a selection, for the open to clear.
  add_layer(other.app);
  other.app.selection.insert(5);
  other.dialogs->script(h.home / "saved.json");
  open_project_dialog(other.app);
  other.finish_jobs();
  EXPECT_EQ(*other.app.status.message, "Projet ouvert.");
  EXPECT_FALSE(other.app.status.error);
  EXPECT_EQ(other.app.document.format_version, 1u);
  EXPECT_TRUE(other.app.history.undo_list.empty());
  EXPECT_TRUE(other.app.selection.empty());
  EXPECT_EQ(other.app.saved_revision, 0u);
  EXPECT_EQ(ProjectHome::bytes(other.recovery()), "{}") << "opening leaves the recovery file";
  EXPECT_EQ(testing::written_settings(other.app).recent_projects,
            (std::vector<std::string>{h.home / "saved.json"}));

  Document opened = other.app.document;
  ASSERT_TRUE(encode_document_pixels(opened));
  // The saved file holds version 1 whatever the original document keeps, so the versions are
  // evened out before the rest is compared.
  opened.format_version = h.app.document.format_version;
  Document saved = h.app.document;
  ASSERT_TRUE(encode_document_pixels(saved));
  EXPECT_EQ(testing::document_difference(opened, saved), "");
}

TEST(OpenProjectAt, UndecodablePixelsAreReported) {
  ProjectHome h;
  Document doc = make_blank_document(10, 10);
  // The space and the exclamation mark lie outside the base64 alphabet, so decoding this layer
  // must fail.
  doc.layers[0].raster_png = "not base64!";
  ASSERT_TRUE(write_file_atomically(h.home / "p.json", write_document_json(doc, Layout::Pretty)));
  open_project_at(h.app, h.home / "p.json");
  h.finish_jobs();
  EXPECT_EQ(*h.app.status.message, "Projet ouvert. pixels illisibles conservés tels quels : 1");
  // The open itself succeeds, as the document's size shows, but the status is flagged as an error
  // so that the one unreadable picture gets noticed.
  EXPECT_TRUE(h.app.status.error);
  EXPECT_EQ(h.app.document.size, (Size2u{10, 10}));
}

TEST(OpenRecent, FailureKeepsTheListSuccessMovesToTheFront) {
  ProjectHome h;
  const std::string good = h.home / "good.json";
  ASSERT_TRUE(write_project_file(good, make_blank_document(20, 10)));
  const std::string gone = h.home / "gone.json";
  // Each addition goes to the front, so the list comes out in reverse: /c.json, gone, good.
  for (const std::string& p : {good, gone, std::string("/c.json")}) {
    add_recent_project(h.app, p);
  }
  const std::vector<std::string> listed{"/c.json", gone, good};
  EXPECT_EQ(recent_projects(h.app), listed);
  open_project_at(h.app, gone);
  h.finish_jobs();
  EXPECT_TRUE(h.app.status.error);
  EXPECT_EQ(recent_projects(h.app), listed);
  open_project_at(h.app, good);
  h.finish_jobs();
  // The opened project moves from last to first without being listed twice, and the other two keep
  // their order.
  EXPECT_EQ(recent_projects(h.app), (std::vector<std::string>{good, "/c.json", gone}));
  EXPECT_EQ(h.app.document.size, (Size2u{20, 10}));
}

TEST(OpenRecent, EntryLabels) {
  struct Case {
    const char* path;
    const char* label;
  };
  // The label is the last part of the path, with a trailing slash ignored. Where that leaves no
  // usable name, as for "/" and "/home/..", the whole path is shown. Two files of the same name in
  // different folders get the same label.
  const Case cases[] = {
      {"/home/a/dessin.json", "dessin.json"},
      {"/home/b/dessin.json", "dessin.json"},
      {"relative.json", "relative.json"},
      {"/home/a/folder/", "folder"},
      {"/", "/"},
      {"/home/..", "/home/.."},
      {"/x/caf\xE9.json", "caf\uFFFD.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(recent_project_label(c.path), c.label);
  }
}

}  // namespace
}  // namespace morv
