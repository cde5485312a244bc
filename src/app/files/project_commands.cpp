/*
 * Saves and opens projects through the App's file chooser and makes the labels of recent ones.
 * Both commands hand the chosen path to background work: start_project_save for a save,
 * start_document_job for an open. A save that ends before that work starts, by a failed check,
 * absent dialogs or a closed chooser, tells `after` here; otherwise `after` travels on with the
 * save. An open reads the file in its read step and installs the document in its settle step, only
 * when the read succeeded.
 */
#include "app/files/project_commands.hpp"

#include <atomic>
#include <cstdint>
#include <utility>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/document_job.hpp"
#include "app/files/file_choice.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/pixel_encode_cache.hpp"
#include "io/project_file.hpp"
#include "io/recovery.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_dialogs.hpp"
#include "prefs/settings_store.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {


}  // namespace

void save_project(App& app, AfterProjectSave after) {
  // Pixels that could not be embedded are refused before the dialog: a file
  // without them would be written otherwise.
  if (Status fits = check_document_pixels_fit(app.document); !fits) {
    app.set_error(labelled(tr("Impossible d'enregistrer le projet", "Couldn't save the project"),
                           fits.error()));
    // The callback is optional, and calling an empty std::function would throw, hence the test
    // before each call.
    if (after) after(app, ProjectSaveEnd::Failed);
    return;
  }
  if (!app.file_dialogs) {
    if (after) after(app, ProjectSaveEnd::Cancelled);
    return;
  }
  choose_file_to_save(
      app, *app.file_dialogs, std::string(tr("Enregistrer le projet", "Save project")),
      app.document_path.value_or(std::string(default_project_file_name())), project_file_filters(),
      [after = std::move(after)](App& app, std::optional<std::string> path) {
        if (!path) {
          if (after) after(app, ProjectSaveEnd::Cancelled);
          return;
        }
        // The pixels are encoded and the file written by the job, after a
        // running autosave; the status line says so until its outcome is
        // collected (app/files/background_saves.cpp).
        start_project_save(app, *path, std::move(after));
        app.set_status(tr("Enregistrement…", "Saving…"));
      });
}

void open_project_dialog(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Ouvrir", "Open")),
                      project_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path) open_project_at(app, *path);
                      });
}

std::string open_command_name() { return std::string(tr("Ouvrir…", "Open…")); }

void open_project_at(App& app, const std::string& path, std::vector<std::string> dropped_after) {
  const std::string failure(tr("Impossible d'ouvrir le projet", "Couldn't open the project"));
  start_document_job(
      app,
      {.name = open_command_name(),
       .out_of_memory = labelled(failure, out_of_memory_text()),
       .read =
           [path, ahead = app.page_ahead](ProgressSpan progress) {
             return open_project_with_pixels(
                 path, default_memory_budget(), progress, [&ahead](Size2u page) {
                   // Both sides go into one 64-bit value, so a reader cannot pair the width of one
                   // page with the height of another: for 1920 × 1080, 1920 sits in the upper 32
                   // bits and 1080 in the lower. The repaint is requested after the store so that
                   // the new frame can find the size.
                   ahead->store(uint64_t{page.width} << 32 | page.height);
                   request_repaint();
                 });
           },
       // The read decodes the layers' pictures too; composing the page is
       // most of what follows.
       .read_share = 0.9,
       .settle =
           [path, failure](App& app, Result<PreparedDocument> document) {
             if (!document) {
               app.set_error(labelled(failure, document.error()));
               return;
             }
             const InstallReport report = install_prepared_document(app, std::move(*document));
             // Set only once the document is installed, because save_project offers this path as
             // its default. It keeps the exact path, while the recent list gets the text from
             // utf8_lossy.
             app.document_path = path;
             add_recent_project(app, utf8_lossy(path));
             const std::string_view opened = tr("Projet ouvert.", "Project opened.");
             if (report.clean()) {
               app.set_notice(opened);
             } else {
               app.set_error(std::string(opened) + " " + report.message());
             }
           },
       .dropped_after = std::move(dropped_after)});
}

const std::vector<std::string>& recent_projects(App& app) {
  return settings_of(app).recent_projects;
}

std::string recent_project_label(const std::string& path) {
  // Trailing slashes go first, or "/a/plans/" would give an empty name instead of "plans". The
  // last character is never cut, so "/" remains, yields an empty name and is shown whole.
  std::string_view rest(path);
  while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
  const auto slash = rest.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  // A name such as ".." would not tell one project from another, so "/a/.." is shown as the full
  // path.
  if (name.empty() || name == "." || name == "..") return utf8_lossy(path);
  return utf8_lossy(name);
}

}  // namespace morv
