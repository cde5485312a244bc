#include "app/files/background_saves.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "base/text_util.hpp"
#include "io/project_file.hpp"
#include "io/recovery.hpp"
#include "io/snapshot_writer.hpp"
#include "jobs/disposer.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"

namespace morv {
namespace {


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
  const std::string ended = utf8_lossy(app.background_saves.project_path);
  change_settings(app, {}, [&](Settings& s) { std::erase(s.pending_saves, ended); });
  if (!outcome.status) {
    app.set_error(labelled(tr("Impossible d'enregistrer le projet", "Couldn't save the project"),
                           outcome.status.error()));
    return;
  }
  const std::string shown = utf8_lossy(app.background_saves.project_path);
  add_recent_project(app, shown);
  app.set_status(labelled(tr("Projet enregistré", "Project saved"), shown));
  if (!same_document) return;
  app.document_path = app.background_saves.project_path;
  // The file holds the snapshot's revision: with no change since, there is
  // nothing to autosave and nothing unsaved at exit.
  if (outcome.revision == app.history.revision) {
    // The copy may be as large as the project: the frame does not wait for
    // its removal.
    remove_recovery_file_later(*app.env, app.recovery.own_name, [&app](std::function<void()> task) {
      app.disposer->run(std::move(task));
    });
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
      if (AfterProjectSave after = std::exchange(app.background_saves.after_project_save, {})) {
        after(app, outcome.status ? ProjectSaveEnd::Saved : ProjectSaveEnd::Failed);
      }
      break;
    case BackgroundSaves::Kind::ProjectOfReplaced:
      project_save_done(app, outcome, false);
      break;
    case BackgroundSaves::Kind::Forgotten:
      break;
  }
}

}  // namespace

struct QueuedSave {
  Document snapshot;
  uint64_t revision = 0;
  BackgroundSaves::Kind kind = BackgroundSaves::Kind::Project;
  std::string project_path;
  AfterProjectSave after;
};

namespace {

QueuedSave snapshot_of(App& app, BackgroundSaves::Kind kind, std::string project_path,
                       AfterProjectSave after) {
  // Settled before the copy, so that the snapshot's rasters carry the
  // generations the encoded-pixel cache knows.
  settle_pixel_generations(app.document);
  return {app.document, app.history.revision, kind, std::move(project_path), std::move(after)};
}

bool start_write(App& app, QueuedSave save) {
  BackgroundSaves& saves = app.background_saves;
  SnapshotWriter::WriteFunction write;
  if (save.kind == BackgroundSaves::Kind::Autosave) {
    // Locked before the copy exists, so that no editor starting meanwhile
    // takes it for a left one. Without the lock the copy is written all the
    // same: losing work is worse than being offered it twice.
    if (!app.recovery.own_lock.held()) {
      app.recovery.own_lock = take_recovery_lock(*app.env, app.recovery.own_name);
    }
    write = [env = app.env, name = app.recovery.own_name](const Document& d) {
      return write_recovery_file(*env, name, d);
    };
  } else {
    // Kept in the settings until it ends, so that a save killed on its way
    // leaves its folder known to the next start. The save goes on if that
    // write fails: losing track of a temporary is no reason to refuse it.
    const std::string pending = utf8_lossy(save.project_path);
    change_settings(app, {}, [&](Settings& s) {
      if (std::find(s.pending_saves.begin(), s.pending_saves.end(), pending) ==
          s.pending_saves.end()) {
        s.pending_saves.push_back(pending);
      }
    });
    write = [path = save.project_path](const Document& d) { return write_project_file(path, d); };
  }
  saves.kind = save.kind;
  saves.project_path = std::move(save.project_path);
  saves.after_project_save = std::move(save.after);
  return saves.writer->start(std::move(save.snapshot), save.revision, std::move(write));
}

void start_queued(App& app) {
  if (const auto queued = std::exchange(app.background_saves.queued, nullptr)) {
    start_write(app, std::move(*queued));
  }
}

}  // namespace

BackgroundSaves::BackgroundSaves() : writer(std::make_unique<SnapshotWriter>(&request_repaint)) {}
BackgroundSaves::~BackgroundSaves() = default;

bool start_background_save(App& app, BackgroundSaves::Kind kind, std::string project_path) {
  if (app.background_saves.writer->busy()) return false;
  return start_write(app, snapshot_of(app, kind, std::move(project_path), {}));
}

void start_project_save(App& app, std::string project_path, AfterProjectSave after) {
  BackgroundSaves& saves = app.background_saves;
  if (saves.queued) finish_background_save(app);
  QueuedSave save =
      snapshot_of(app, BackgroundSaves::Kind::Project, std::move(project_path), std::move(after));
  if (saves.writer->busy()) {
    saves.queued = std::make_unique<QueuedSave>(std::move(save));
    return;
  }
  start_write(app, std::move(save));
}

void collect_background_save(App& app) {
  if (const std::optional<WriteOutcome> outcome = app.background_saves.writer->take_result()) {
    act_on(app, *outcome);
    start_queued(app);
  }
}

void finish_background_save(App& app) {
  do {
    if (const std::optional<WriteOutcome> outcome = app.background_saves.writer->finish()) {
      act_on(app, *outcome);
    }
    start_queued(app);
  } while (app.background_saves.writer->busy());
}

void forget_background_save(App& app) {
  BackgroundSaves& saves = app.background_saves;
  if (saves.queued) {
    saves.queued->kind = BackgroundSaves::Kind::ProjectOfReplaced;
    saves.queued->after = {};
  }
  if (!saves.writer->busy()) return;
  saves.after_project_save = {};
  saves.kind = saves.kind == BackgroundSaves::Kind::Project
                   ? BackgroundSaves::Kind::ProjectOfReplaced
                   : BackgroundSaves::Kind::Forgotten;
}

void remove_temporaries_of_killed_saves(App& app) {
  const Settings& settings = settings_of(app);
  std::vector<std::string> files = settings.recent_projects;
  files.insert(files.end(), settings.pending_saves.begin(), settings.pending_saves.end());
  remove_stale_temporaries_beside(files);
  // A save is forgotten once nothing is left beside its file. A temporary too
  // young to be taken for a left-over (or that of a save another editor is
  // running) keeps it for the next start.
  const auto ended = [](const std::string& file) { return !temporary_beside(file); };
  if (std::none_of(settings.pending_saves.begin(), settings.pending_saves.end(), ended)) return;
  change_settings(app, {}, [&](Settings& s) { std::erase_if(s.pending_saves, ended); });
}

}  // namespace morv
