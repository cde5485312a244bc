#include "app/files/background_saves.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/settings_report.hpp"
#include "i18n.hpp"
#include "io/project_file.hpp"
#include "io/recovery.hpp"
#include "io/snapshot_writer.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "text_util.hpp"

namespace morv {
namespace {

std::string labelled(std::string_view label, std::string_view detail) {
  std::string text(label);
  text += " : ";
  text += detail;
  return text;
}

void autosave_done(App& app, const WriteOutcome& outcome) {
  BackgroundSaves& saves = app.background_saves;
  if (outcome.status) {
    // The revision the snapshot held: changes made while it ran are written
    // by the next pass. The status line is left alone.
    app.last_autosaved_revision = outcome.revision;
    saves.autosave_failure_shown = false;
    saves.autosave_error.clear();
    return;
  }
  saves.autosave_error = outcome.status.error();
  // Once until a pass succeeds: a failure every 30 s would hide everything else.
  if (saves.autosave_failure_shown) return;
  saves.autosave_failure_shown = true;
  app.set_error(labelled(tr("Sauvegarde automatique impossible", "Couldn't autosave"),
                         outcome.status.error()));
}

void project_save_done(App& app, const WriteOutcome& outcome, bool same_document) {
  // Ended either way: a failed write removed its own temporary.
  (void)remove_pending_save(utf8_lossy(app.background_saves.project_path), *app.env);
  if (!outcome.status) {
    app.set_error(labelled(tr("Impossible d'enregistrer le projet", "Couldn't save the project"),
                           outcome.status.error()));
    return;
  }
  const std::string shown = utf8_lossy(app.background_saves.project_path);
  const Status recents = add_recent_project(shown, *app.env);
  app.set_status(labelled(tr("Projet enregistré", "Project saved"), shown));
  report_settings_save_after_command(app, recents);
  if (!same_document) return;
  app.document_path = app.background_saves.project_path;
  // The file holds the snapshot's revision: with no change since, there is
  // nothing to autosave and nothing unsaved at exit.
  if (outcome.revision == app.history.revision) {
    remove_recovery_file(*app.env, app.recovery.own_name);
  }
  app.last_autosaved_revision = outcome.revision;
  app.saved_revision = outcome.revision;
}

void act_on(App& app, const WriteOutcome& outcome) {
  switch (app.background_saves.kind) {
    case BackgroundSaves::Kind::Autosave:
      autosave_done(app, outcome);
      break;
    case BackgroundSaves::Kind::Project:
      project_save_done(app, outcome, true);
      break;
    case BackgroundSaves::Kind::ProjectOfReplaced:
      project_save_done(app, outcome, false);
      break;
    case BackgroundSaves::Kind::Forgotten:
      break;
  }
}

}  // namespace

BackgroundSaves::BackgroundSaves() : writer(std::make_unique<SnapshotWriter>(&request_repaint)) {}
BackgroundSaves::~BackgroundSaves() = default;

bool start_background_save(App& app, BackgroundSaves::Kind kind, std::string project_path) {
  BackgroundSaves& saves = app.background_saves;
  if (saves.writer->busy()) return false;
  // Settled before the copy, so that the snapshot's rasters carry the
  // generations the encoded-pixel cache knows.
  settle_pixel_generations(app.document);
  SnapshotWriter::WriteFunction write;
  if (kind == BackgroundSaves::Kind::Project) {
    write = [path = project_path](const Document& d) { return write_project_file(path, d); };
  } else {
    // Locked before the copy exists, so that no editor starting meanwhile
    // takes it for a left one. Without the lock the copy is written all the
    // same: losing work is worse than being offered it twice.
    if (!app.recovery.own_lock.held()) {
      app.recovery.own_lock = take_recovery_lock(*app.env, app.recovery.own_name);
    }
    write = [env = app.env, name = app.recovery.own_name](const Document& d) {
      return write_recovery_file(*env, name, d);
    };
  }
  if (kind == BackgroundSaves::Kind::Project) {
    // Before the first byte, so that a save killed on its way leaves its
    // folder known to the next start. The save goes on without it: losing
    // track of a temporary is no reason to refuse the user's save.
    (void)add_pending_save(utf8_lossy(project_path), *app.env);
  }
  saves.kind = kind;
  saves.project_path = std::move(project_path);
  return saves.writer->start(app.document, app.history.revision, std::move(write));
}

void collect_background_save(App& app) {
  if (const std::optional<WriteOutcome> outcome = app.background_saves.writer->take_result()) {
    act_on(app, *outcome);
  }
}

void finish_background_save(App& app) {
  if (const std::optional<WriteOutcome> outcome = app.background_saves.writer->finish()) {
    act_on(app, *outcome);
  }
}

void forget_background_save(App& app) {
  BackgroundSaves& saves = app.background_saves;
  if (!saves.writer->busy()) return;
  saves.kind = saves.kind == BackgroundSaves::Kind::Project
                   ? BackgroundSaves::Kind::ProjectOfReplaced
                   : BackgroundSaves::Kind::Forgotten;
}

void remove_temporaries_of_killed_saves(const Env& env) {
  const Settings settings = load_settings(env);
  std::vector<std::string> files = settings.recent_projects;
  files.insert(files.end(), settings.pending_saves.begin(), settings.pending_saves.end());
  remove_stale_temporaries_beside(files);
  // A save is forgotten once nothing is left beside its file. A temporary too
  // young to be taken for a left-over (or that of a save another editor is
  // running) keeps it for the next start.
  const auto ended = [](const std::string& file) { return !temporary_beside(file); };
  if (std::none_of(settings.pending_saves.begin(), settings.pending_saves.end(), ended)) return;
  (void)update_settings(env, [&](Settings& s) { std::erase_if(s.pending_saves, ended); });
}

}  // namespace morv
