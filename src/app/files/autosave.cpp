#include "app/files/autosave.hpp"

#include <cstddef>
#include <new>
#include <vector>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/background_saves.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/project_file.hpp"
#include "io/recovery.hpp"
#include "io/snapshot_writer.hpp"

namespace morv {
namespace {

// The revision counts as autosaved only once the file holds it, so that a
// failed pass is retried by the next one. Waits: for the restore and the
// clean exit, which must leave the file written.
void write_recovery_now(App& app) {
  finish_background_save(app);
  if (start_background_save(app, BackgroundSaves::Kind::Autosave)) finish_background_save(app);
}

void report_restore_failure(App& app, std::string_view detail) {
  app.set_error(labelled(tr("Impossible de restaurer", "Couldn't restore"), detail));
}

}  // namespace

bool has_unsaved_changes(const App& app) { return app.saved_revision != app.history.revision; }

void document_unchanged_since(App& app, uint64_t revision) {
  if (app.saved_revision == revision) app.saved_revision = app.history.revision;
}

void autosave_recovery_file(App& app) {
  collect_background_save(app);
  // A pass waits for the running job; it starts once that one is collected.
  if (app.background_saves.writer->busy()) return;
  const double now = app.clock->monotonic_seconds();
  // Also false when the clock reads earlier than the last pass.
  if (!(now - app.autosave_clock >= kAutosaveIntervalSeconds)) return;
  app.autosave_clock = now;
  if (app.history.revision == app.last_autosaved_revision) return;
  // Without a place to write, encoding would be wasted work.
  if (!recovery_path(*app.env, app.recovery.own_name)) return;
  start_background_save(app, BackgroundSaves::Kind::Autosave);
}

void find_left_recovery_copies(App& app) { app.recovery.left = claim_left_recovery_copies(*app.env); }

namespace {

// The copy and whatever lies beside it go; the claim's lock file last.
void remove_left_copy(App& app, LeftRecoveryCopy& copy) {
  remove_recovery_file(*app.env, copy.name);
  remove_clean_exit_marker(*app.env, copy.name);
  copy.claim.remove();
}

void set_left_copy_aside(App& app, LeftRecoveryCopy& copy) {
  set_aside_recovery_file(*app.env, copy.name);
  remove_clean_exit_marker(*app.env, copy.name);
  copy.claim.remove();
}

}  // namespace

void restore_recovery(App& app, size_t index) {
  if (index >= app.recovery.left.size()) return;
  LeftRecoveryCopy copy = std::move(app.recovery.left[index]);
  // One document at a time: the others are let go, and offered again by the
  // next start.
  app.recovery.left.clear();
  const auto path = recovery_path(*app.env, copy.name);
  if (!path) {
    report_restore_failure(
        app, tr("dossier utilisateur introuvable", "couldn't find user home directory"));
    return;
  }
  Result<Document> document = open_project(*path);
  if (!document) {
    report_restore_failure(app, document.error());
    set_left_copy_aside(app, copy);
    return;
  }
  InstallReport report;
  try {
    report = install_document(app, std::move(*document));
  } catch (const std::bad_alloc&) {
    // Thrown before the document was put in place: the open one stays, and
    // the file is kept aside as a refused one is.
    report_restore_failure(app, out_of_memory_text());
    set_left_copy_aside(app, copy);
    return;
  }
  app.saved_revision.reset();
  const std::string_view restored = tr("Document restauré.", "Document restored.");
  if (report.clean()) {
    app.set_status(restored);
  } else {
    app.set_error(std::string(restored) + " " + report.message());
  }
  // Written as this editor's own copy before the left one goes: a second
  // crash must not lose it. When the write fails the left copy stays, to be
  // offered again.
  write_recovery_now(app);
  if (app.last_autosaved_revision == app.history.revision) remove_left_copy(app, copy);
}

void discard_recovery(App& app, size_t index) {
  std::vector<LeftRecoveryCopy>& left = app.recovery.left;
  if (index >= left.size()) return;
  remove_left_copy(app, left[index]);
  left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
}

Status recovery_on_exit(App& app) {
  finish_background_save(app);
  RecoveryCopies& recovery = app.recovery;
  if (!has_unsaved_changes(app)) {
    remove_recovery_file(*app.env, recovery.own_name);
    recovery.own_lock.remove();
    return Status::success();
  }
  if (!recovery_path(*app.env, recovery.own_name)) {
    return Error{std::string(
        tr("dossier utilisateur introuvable", "couldn't find user home directory"))};
  }
  write_recovery_now(app);
  // The marker comes last, and only once the file holds this exit's
  // document; a failed write keeps whatever the last autosave left, which
  // the next start then presents as interrupted work.
  if (app.last_autosaved_revision == app.history.revision) {
    // Without the marker the next start speaks of an interruption: wrong
    // words, but the document is kept either way.
    (void)write_clean_exit_marker(*app.env, recovery.own_name);
    recovery.own_lock.remove();
    return Status::success();
  }
  remove_clean_exit_marker(*app.env, recovery.own_name);
  return Error{app.background_saves.autosave_error};
}

}  // namespace morv
