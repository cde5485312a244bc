#include "app/files/import_commands.hpp"

#include "app/app.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/image_import_actions.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"

namespace morv {

std::vector<FileFilter> psd_file_filters() { return {{"PSD (.psd)", {"psd"}}}; }
std::vector<FileFilter> svg_file_filters() { return {{"SVG", {"svg"}}}; }

void import_image_command(App& app) {
  if (!app.file_dialogs) return;
  const auto picked = pick_image_file(*app.file_dialogs);
  if (picked) add_imported_image(app, *picked);
}

void import_psd_command(App& app) {
  if (!app.file_dialogs) return;
  const auto path = app.file_dialogs->open_file(psd_file_filters());
  if (path) install_imported_document(app, import_psd(*path), ImportedKind::Psd);
}

void import_svg_command(App& app) {
  if (!app.file_dialogs) return;
  const auto path = app.file_dialogs->open_file(svg_file_filters());
  if (path) install_imported_document(app, import_svg(*path), ImportedKind::Svg);
}

}  // namespace morv
