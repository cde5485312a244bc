// Files dropped on the window: routing by extension, the statuses, several
// files in one drop, and the recent projects.
#include "app/files/dropped_files.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "app/commands/document/document_actions.hpp"
#include "app/jobs/long_job.hpp"
#include "format/document_json.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/image_import.hpp"
#include "io/project_file.hpp"
#include "io/psd_import.hpp"
#include "prefs/settings_store.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

TEST(DroppedFileExtension, ByTheFileNameLowerCased) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // The extension is what follows the last dot of the file name alone: archive.tar.gz gives gz,
  // and the dot in /x/dir.v2/scan belongs to a folder, so the result is empty. A name whose only
  // dot comes first, as .json, has no extension. Bytes that are not valid UTF-8 give an empty one
  // too. Lower-casing touches ASCII letters only: in the last case the T becomes t while the
  // accented capital before it stays.
  const Case cases[] = {
      {"/home/a/drawing.JSON", "json"}, {"photo.PNG", "png"},  {"scan", ""},
      {"archive.tar.gz", "gz"},         {".json", ""},         {"..", ""},
      {"/x/dir.v2/scan", ""},           {"x.psd", "psd"},      {"/x/x.SVG", "svg"},
      {"name.\xff\xfe", ""},            {"tr\xc3\xa8s.\xc3\x89T\xc3\xa9", "\xc3\x89t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dropped_file_extension(c.path), c.expected);
  }
}

// A home folder holding one file for each route a drop can take, good and bad. The current
// document is 640 × 480 and the project on disk 300 × 200, so a test can tell from the size alone
// whether the project replaced the document.
struct DropHome : ProjectHome {
  DropHome() {
    app.document.size = {640, 480};
    Document project = make_blank_document(300, 200);
    add_layer_to(project);
    EXPECT_TRUE(write_file_atomically(project_path, write_document_json(project, Layout::Pretty)));
    std::vector<uint8_t> rgba(20 * 10 * 4, 90);
    auto png = encode_png_rgba(20, 10, rgba);
    EXPECT_TRUE(png);
    const std::string bytes(png->begin(), png->end());
    EXPECT_TRUE(write_file_atomically(png_path, bytes));
    // The same bytes as photo.PNG, which is accepted, so a refusal of this file can only come from
    // its name having no extension.
    EXPECT_TRUE(write_file_atomically(home / "scan", bytes));
    EXPECT_TRUE(write_file_atomically(home / "archive.tar.gz", "not a picture"));
    EXPECT_TRUE(write_file_atomically(home / "broken.json", "{\"layers\": ["));
    EXPECT_TRUE(write_file_atomically(home / "x.psd", "8BPS"));
    EXPECT_TRUE(write_file_atomically(home / "x.SVG", "<svg/>"));
    EXPECT_TRUE(write_file_atomically(
        home / "art.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='60'>"
                          "<rect width='10' height='10'/></svg>"));
  }
  // Adds a second layer by hand, without a command or a history. The copy needs an id of its own,
  // and next_layer_id must stay above every id in use. The new layer, index 1, is made active,
  // which is why the tests look in layers[1] for a picture dropped after the project.
  static void add_layer_to(Document& d) {
    Layer second = d.layers[0];
    second.id = 2;
    second.name = "top";
    d.layers.push_back(second);
    d.active_layer = 1;
    d.next_layer_id = 3;
  }
  // Covers the document only. The selection, the history revision and the status are not in it, so
  // tests that care about them check them separately.
  std::string snapshot() const { return write_document_json(app.document, Layout::Compact); }

  // Both paths are set after the base class has made home and before the constructor body runs, so
  // the body can already write to them.
  std::string project_path = home / "drawing.JSON";
  std::string png_path = home / "photo.PNG";
};

// Every file gets a fresh home in each language, so no status or document carries over from one
// case to the next. A refused file must also leave the document, the history revision and the
// selection as they were.
TEST(OpenDroppedFiles, StatusesInBothLanguages) {
  struct Case {
    const char* file;
    bool ok;
    const char* fr;
    const char* en;
    bool reader_text;  // followed by the image reader's own error
  };
  const Case cases[] = {
      {"drawing.JSON", true, "Projet ouvert.", "Project opened.", false},
      {"photo.PNG", true, "Image importée — déplacez-la (outil Sélection).",
       "Image imported — move it (Select tool).", false},
      {"broken.json", false, "Impossible d'ouvrir le projet : ", "Couldn't open the project : ",
       false},
      {"x.psd", false, "Impossible d'importer le PSD : ", "Couldn't import the PSD : ", false},
      {"art.svg", true, "Fichier SVG importé.", "SVG file imported.", false},
      {"x.SVG", false, "Impossible d'importer le SVG : le SVG a une taille invalide",
       "Couldn't import the SVG : SVG has an invalid size", false},
      {"scan", false, "Image refusée : ", "Image rejected : ", true},
      {"archive.tar.gz", false, "Image refusée : ", "Image rejected : ", true},
  };
  for (Language language : {Language::Fr, Language::En}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      DropHome h;
      set_current_language(language);
      add_layer(h.app);
      // Saved: a replacing drop goes on without the unsaved-changes question.
      h.app.saved_revision = h.app.history.revision;
      // A marker: a file that is refused must leave this id selected, which the snapshot would not
      // show.
      h.app.selection.insert(7);
      const std::string before = h.snapshot();
      const uint64_t revision = h.app.history.revision;
      const std::string path = h.home / c.file;
      open_dropped_files(h.app, {path});
      h.finish_jobs();
      std::string expected = language == Language::Fr ? c.fr : c.en;
      // The reader is called again on the same path to get its own error, while the case's
      // language is still the current one, so a translated text matches as well.
      if (c.reader_text) expected += load_image_file(path).error();
      if (std::string(c.file) == "broken.json") expected += open_project(path).error();
      if (std::string(c.file) == "x.psd") expected += import_psd(path).error();
      EXPECT_EQ(*h.app.status.message, expected);
      EXPECT_EQ(h.app.status.error, !c.ok);
      if (std::string(c.file) == "art.svg") {
        EXPECT_EQ(h.app.document.size, (Size2u{90, 60}));
        ASSERT_EQ(h.app.document.layers.size(), 1u);
        // The one rect of the file arrives as one stroke element.
        EXPECT_EQ(h.app.document.layers[0].strokes.size(), 1u);
      }
      if (!c.ok) {
        EXPECT_EQ(h.snapshot(), before);
        EXPECT_EQ(h.app.history.revision, revision);
        EXPECT_TRUE(h.app.selection.contains(7));
      }
    }
  }
}

TEST(OpenDroppedFiles, SeveralFilesActInOrderAndGoOnAfterAFailure) {
  DropHome h;
  set_current_language(Language::En);
  // The project opens first, the PSD fails, the empty path places nothing, and the picture then
  // lands on the project's active layer. Its corner is ((300 - 20) / 2, (200 - 10) / 2) = (140,
  // 95); on the first document it would have been centred in 640 × 480 instead. The picture's
  // success also replaces the error left by the PSD.
  open_dropped_files(h.app, {h.project_path, h.home / "x.psd", "", h.png_path});
  h.finish_jobs();
  EXPECT_EQ(h.app.document.size, (Size2u{300, 200}));
  ASSERT_EQ(h.app.document.layers.size(), 2u);
  EXPECT_EQ(h.app.document.active_layer, 1u);
  ASSERT_EQ(h.app.document.layers[1].images.size(), 1u);
  // 20 × 10 centred in 300 × 200.
  EXPECT_EQ(h.app.document.layers[1].images[0].pos, (Vec2{140, 95}));
  EXPECT_EQ(*h.app.status.message, "Image imported — move it (Select tool).");
  EXPECT_FALSE(h.app.status.error);
}

// With unsaved changes a dropped project waits for the answer to the
// question, and the files dropped after it wait with it: they go to the
// project once it replaces the document, and nowhere when the user keeps
// the document (Cancel, or a save dialog cancelled).
TEST(OpenDroppedFiles, FilesDroppedAfterAProjectFollowItThroughTheQuestion) {
  struct Case {
    const char* name;
    UnsavedAnswer answer;
    // Three states: nullopt when no dialog is expected, a null pointer when the dialog is
    // cancelled, and a name when a file is chosen in the home folder.
    std::optional<const char*> save_as;  // the save dialog's answer, for Save
    bool replaced;
    const char* status = nullptr;  // how a kept document's status line begins
  };
  // The save chooser answers at once, or from its own window on a later
  // frame (the "off" cases).
  const Case cases[] = {
      {"don't save", UnsavedAnswer::DontSave, std::nullopt, true},
      {"save", UnsavedAnswer::Save, "kept.json", true},
      {"save, dialog cancelled", UnsavedAnswer::Save, nullptr, false,
       "Enregistrement annulé : le document reste ouvert."},
      {"save, write failed", UnsavedAnswer::Save, "missing/kept.json", false,
       "Impossible d'enregistrer le projet : "},
      {"cancel", UnsavedAnswer::Cancel, std::nullopt, false},
      {"off: save", UnsavedAnswer::Save, "kept.json", true},
      {"off: save, dialog cancelled", UnsavedAnswer::Save, nullptr, false,
       "Enregistrement annulé : le document reste ouvert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropHome h;
    // The case name is read here: its "off:" prefix makes the chooser answer later, so renaming a
    // case can change what it tests.
    h.dialogs->off_thread = std::string_view(c.name).starts_with("off:");
    // Leaves the document with an unsaved change, since saved_revision is not brought up to date;
    // without it the project would open with no question.
    add_layer(h.app);
    const std::string unsaved = h.snapshot();
    if (c.save_as) {
      h.dialogs->script(*c.save_as ? std::optional<std::string>(h.home / *c.save_as)
                                   : std::nullopt);
    }
    open_dropped_files(h.app, {h.project_path, h.png_path, "", h.home / "scan"});
    h.finish_jobs();
    ASSERT_TRUE(h.app.pending_replacement);
    EXPECT_EQ(h.app.pending_replacement->path, h.project_path);
    EXPECT_EQ(h.snapshot(), unsaved) << "nothing placed before the answer";
    answer_unsaved_changes(h.app, c.answer);
    // Even with a file chosen, the old document must still be there right after the answer: the
    // write may yet fail, as it does in the folder "missing", and the document is then kept.
    if (c.save_as && *c.save_as) {
      EXPECT_EQ(h.snapshot(), unsaved) << "the replacement waits for the save's outcome";
    }
    // Runs the rest of the chain: the save if there is one, then the project, the picture and the
    // scan.
    h.finish_jobs();
    EXPECT_FALSE(h.app.pending_replacement);
    if (!c.replaced) {
      EXPECT_EQ(h.snapshot(), unsaved);
      if (c.status) {
        ASSERT_TRUE(h.app.status.message);
        EXPECT_TRUE(h.app.status.message->starts_with(c.status)) << *h.app.status.message;
      }
      continue;
    }
    // Only cases with a real file name get here, because the cancelled dialogs have replaced false
    // and left the loop above.
    if (c.save_as) {
      auto kept = open_project(h.home / *c.save_as);
      ASSERT_TRUE(kept);
      EXPECT_EQ(write_document_json(*kept, Layout::Compact), unsaved) << "saved without the picture";
    }
    EXPECT_EQ(h.app.document.size, (Size2u{300, 200}));
    ASSERT_EQ(h.app.document.layers.size(), 2u);
    ASSERT_EQ(h.app.document.layers[1].images.size(), 1u) << "the picture, then the refused scan";
    EXPECT_EQ(h.app.document.layers[1].images[0].pos, (Vec2{140, 95}));
    EXPECT_TRUE(h.app.status.error) << "the last file's refusal is reported";
  }
}

// A picture makes the saved document unsaved in the middle of a drop: the
// project after it asks, and the picture after the project waits for it.
TEST(OpenDroppedFiles, APictureBeforeAProjectStaysOnTheDocumentItWasDroppedOn) {
  DropHome h;
  h.app.saved_revision = h.app.history.revision;
  // The first picture is placed at once and makes the document unsaved, so the project stops at
  // the question and holds back the second picture.
  open_dropped_files(h.app, {h.png_path, h.project_path, h.png_path});
  h.finish_jobs();
  ASSERT_TRUE(h.app.pending_replacement);
  ASSERT_EQ(h.app.document.layers.size(), 1u);
  EXPECT_EQ(h.app.document.layers[0].images.size(), 1u);
  answer_unsaved_changes(h.app, UnsavedAnswer::DontSave);
  h.finish_jobs();
  ASSERT_EQ(h.app.document.layers.size(), 2u);
  // One image and not two: the first picture went away with the document it was dropped on.
  EXPECT_EQ(h.app.document.layers[1].images.size(), 1u);
}

TEST(OpenDroppedFiles, OnlyAnOpenedProjectTouchesTheRecentProjects) {
  DropHome h;
  add_recent_project(h.app, "/old.json");
  // The files that would replace the document come before the picture, because a picture makes the
  // document unsaved and a project after it would wait for an answer.
  open_dropped_files(h.app, {h.home / "broken.json", h.home / "x.psd", h.home / "x.SVG",
                             h.png_path, h.home / "scan"});
  h.finish_jobs();
  EXPECT_EQ(testing::written_settings(h.app).recent_projects,
            (std::vector<std::string>{"/old.json"}));
  // The picture dropped above changed the document: saved, no question.
  h.app.saved_revision = h.app.history.revision;
  open_dropped_files(h.app, {h.project_path});
  h.finish_jobs();
  EXPECT_EQ(testing::written_settings(h.app).recent_projects,
            (std::vector<std::string>{h.project_path, "/old.json"}));
}

// While Before (hold) shows the last action undone, and on a locked layer,
// a drop is refused out loud and changes nothing; afterwards the same drop
// works.
TEST(OpenDroppedFiles, RefusedDuringBeforeHoldAndOnALockedLayer) {
  struct Case {
    const char* name;
    bool before_held, locked;
    const char* file;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {"picture during Before", true, false, "photo.PNG",
       "Relâche « Avant » pour déposer des fichiers.", "Release \"Before\" to drop files."},
      {"project during Before", true, false, "drawing.JSON",
       "Relâche « Avant » pour déposer des fichiers.", "Release \"Before\" to drop files."},
      {"picture on a locked layer", false, true, "photo.PNG",
       "Calque verrouillé : déverrouille-le pour le modifier.",
       "Layer locked: unlock it to edit."},
  };
  for (Language language : {Language::Fr, Language::En}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      DropHome h;
      set_current_language(language);
      h.app.before_preview_active = c.before_held;
      h.app.document.layers[0].locked = c.locked;
      const std::string before = h.snapshot();
      const uint64_t revision = h.app.history.revision;
      open_dropped_files(h.app, {h.home / c.file});
      h.finish_jobs();
      EXPECT_EQ(h.app.status.message, language == Language::Fr ? c.fr : c.en);
      // Unlike a file that cannot be read, this refusal is a plain message and does not set the
      // error flag.
      EXPECT_FALSE(h.app.status.error);
      EXPECT_EQ(h.snapshot(), before);
      EXPECT_EQ(h.app.history.revision, revision);
      // Both obstacles are lifted on the same app, so the second drop also shows that the refused
      // one left nothing behind that blocks later drops.
      h.app.before_preview_active = false;
      h.app.document.layers[0].locked = false;
      open_dropped_files(h.app, {h.home / c.file});
      h.finish_jobs();
      EXPECT_NE(h.snapshot(), before);
    }
  }
  // The loop ends in English, and the setting is not tied to one App; tests that choose no
  // language, such as the one on the unsaved-changes question, expect French texts.
  set_current_language(Language::Fr);
}

TEST(InstallImportedDocument, SuccessInstallsAndReports) {
  struct Case {
    ImportedKind kind;
    const char* fr;
    const char* en;
  };
  for (const Case& c : {Case{ImportedKind::Psd, "Fichier PSD importé.", "PSD file imported."},
                        Case{ImportedKind::Svg, "Fichier SVG importé.", "SVG file imported."}}) {
    for (Language language : {Language::Fr, Language::En}) {
      ProjectHome h;
      set_current_language(language);
      // An earlier error, so the test shows that a successful import replaces the message and also
      // clears the error flag.
      h.app.set_error("before");
      // The document is passed in ready-made, so nothing is read from disk and there is no job to
      // finish before the checks.
      install_imported_document(h.app, make_blank_document(123, 45), c.kind);
      EXPECT_EQ(*h.app.status.message, language == Language::Fr ? c.fr : c.en);
      EXPECT_FALSE(h.app.status.error);
      EXPECT_EQ(h.app.document.size, (Size2u{123, 45}));
      EXPECT_TRUE(testing::written_settings(h.app).recent_projects.empty());
    }
  }
}

}  // namespace
}  // namespace morv
