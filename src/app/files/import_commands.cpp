/*
 * Turns three commands into a file question followed by an import. Each passes choose_file_to_open
 * a filter and a step that may run on a later frame, so the steps capture nothing and work on the
 * App they are handed. A picture goes to import_picture_files as a list of one, a PSD or SVG to
 * import_document_file with its kind.
 */
#include "app/files/import_commands.hpp"

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/file_choice.hpp"
#include "app/files/image_import_actions.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"

namespace morv {

std::vector<FileFilter> psd_file_filters() { return {{"PSD (.psd)", {"psd"}}}; }
std::vector<FileFilter> svg_file_filters() { return {{"SVG", {"svg"}}}; }

void import_image_command(App& app) {
  if (!app.file_dialogs) return;
  // No layer is named yet: the lock is looked at once the picture is placed
  // (PlaceImage), after the file is chosen.
  if (refuse_command_on(app, CommandId::ImportImage, nullptr)) return;
  // Reached only when the command is not refused, so nobody picks a file for a command that could
  // not start.
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer une image", "Import image")),
                      image_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path) import_picture_files(app, {*path});
                      });
}

void import_psd_command(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer un PSD", "Import PSD")),
                      psd_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path) import_document_file(app, *path, ImportedKind::Psd);
                      });
}

void import_svg_command(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer un SVG", "Import SVG")),
                      svg_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path) import_document_file(app, *path, ImportedKind::Svg);
                      });
}

}  // namespace morv
