#include "app/files/import_commands.hpp"

#include "app/app.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/file_choice.hpp"
#include "app/files/image_import_actions.hpp"
#include "i18n.hpp"
#include "io/image_import.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"

namespace morv {

std::vector<FileFilter> psd_file_filters() { return {{"PSD (.psd)", {"psd"}}}; }
std::vector<FileFilter> svg_file_filters() { return {{"SVG", {"svg"}}}; }

void import_image_command(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer une image", "Import image")),
                      image_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path) add_imported_image(app, load_image_file(*path));
                      });
}

void import_psd_command(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer un PSD", "Import PSD")),
                      psd_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path)
                          install_imported_document(app, import_psd(*path), ImportedKind::Psd);
                      });
}

void import_svg_command(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer un SVG", "Import SVG")),
                      svg_file_filters(), [](App& app, std::optional<std::string> path) {
                        if (path)
                          install_imported_document(app, import_svg(*path), ImportedKind::Svg);
                      });
}

}  // namespace morv
