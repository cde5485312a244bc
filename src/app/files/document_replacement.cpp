#include "app/files/document_replacement.hpp"

#include <utility>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/autosave.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/import_commands.hpp"
#include "app/files/project_commands.hpp"
#include "app/files/starter_templates.hpp"
#include "app/frame_stages.hpp"
#include "app/gestures/gesture_end.hpp"
#include "base/i18n.hpp"

namespace morv {

void request_document_replacement(App& app, DocumentReplacement replacement) {
  if (refuse_command(app, CommandId::ReplaceDocument)) return;
  end_gestures(app);
  // The user is being asked whether to quit: nothing new starts underneath.
  if (app.pending_replacement && app.pending_replacement->kind == DocumentReplacement::Kind::Close) {
    return;
  }
  if (has_unsaved_changes(app)) {
    app.pending_replacement = std::move(replacement);
    return;
  }
  carry_out_replacement(app, replacement);
}

void answer_unsaved_changes(App& app, UnsavedAnswer answer) {
  if (!app.pending_replacement) return;
  // Asked before the job began: the question stays until it has ended. A
  // close is never held back: it ends every job.
  const bool close = app.pending_replacement->kind == DocumentReplacement::Kind::Close;
  if (answer != UnsavedAnswer::Cancel && !close &&
      refuse_command(app, CommandId::ReplaceDocument)) {
    return;
  }
  const DocumentReplacement replacement = *std::exchange(app.pending_replacement, std::nullopt);
  switch (answer) {
    case UnsavedAnswer::Cancel:
      app.close_keep_error.clear();
      return;
    case UnsavedAnswer::Save:
      // The replacement follows the save's outcome, which comes on a later
      // frame: the window goes on while the document is encoded and written.
      save_project(app, [replacement](App& app, ProjectSaveEnd end) {
        switch (end) {
          case ProjectSaveEnd::Saved:
            // A change made while it was written is asked about again.
            request_document_replacement(app, replacement);
            return;
          case ProjectSaveEnd::Cancelled:
            app.set_status(tr("Enregistrement annulé : le document reste ouvert.",
                              "Save cancelled: the document stays open."));
            return;
          case ProjectSaveEnd::Failed:
            // The save's own message says why; the document stays.
            return;
        }
      });
      return;
    case UnsavedAnswer::DontSave:
      break;
  }
  carry_out_replacement(app, replacement);
}

void carry_out_replacement(App& app, const DocumentReplacement& r) {
  using Kind = DocumentReplacement::Kind;
  switch (r.kind) {
    case Kind::New:
      new_document(app, r.width, r.height);
      break;
    case Kind::NewSameSize:
      new_document_same_size(app);
      break;
    case Kind::OpenDialog:
      open_project_dialog(app);
      break;
    case Kind::ImportPsdDialog:
      import_psd_command(app);
      break;
    case Kind::ImportSvgDialog:
      import_svg_command(app);
      break;
    case Kind::Template:
      load_starter_template(app, r.starter, r.width, r.height);
      break;
    case Kind::Close:
      // Saved, or the user let the work go: the close may end.
      app.close_without_copy = true;
      app.frame_output.close_wanted = true;
      return;
    // These run in the background: the rest of the drop waits for their end.
    case Kind::OpenPath:
      open_project_at(app, r.path, r.dropped_after);
      return;
    case Kind::ImportPsdPath:
      import_document_file(app, r.path, ImportedKind::Psd, r.dropped_after);
      return;
    case Kind::ImportSvgPath:
      import_document_file(app, r.path, ImportedKind::Svg, r.dropped_after);
      return;
  }
  if (!r.dropped_after.empty()) open_dropped_files(app, r.dropped_after);
}

}  // namespace morv
