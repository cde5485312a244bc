#include "app/files/dropped_files.hpp"

#include <iterator>
#include <optional>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/layer_lock.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/project_commands.hpp"
#include "app/frame_stages.hpp"
#include "i18n.hpp"
#include "io/image_import.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"
#include "text_util.hpp"

namespace morv {
namespace {

std::string labelled(std::string_view label, const std::string& error) {
  return std::string(label) + " : " + error;
}

}  // namespace

std::string dropped_file_extension(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
  const std::string_view extension = name.substr(dot + 1);
  if (!is_valid_utf8(extension)) return {};
  return to_lower_ascii(extension);
}

void install_imported_document(App& app, Result<Document> document, ImportedKind kind) {
  const bool psd = kind == ImportedKind::Psd;
  if (!document) {
    app.set_error(labelled(psd ? tr("Impossible d'importer le PSD", "Couldn't import the PSD")
                               : tr("Impossible d'importer le SVG", "Couldn't import the SVG"),
                           document.error()));
    return;
  }
  const InstallReport report = install_document(app, std::move(*document));
  const std::string_view done = psd ? tr("Fichier PSD importé.", "PSD file imported.")
                                    : tr("Fichier SVG importé.", "SVG file imported.");
  if (report.clean()) {
    app.set_status(done);
  } else {
    app.set_error(std::string(done) + " " + report.message());
  }
}

void add_imported_image(App& app, const Result<SharedPixels>& pixels) {
  if (!pixels) {
    app.set_error(labelled(tr("Image refusée", "Image rejected"), pixels.error()));
    return;
  }
  if (refuse_locked_active_layer(app)) return;
  add_image_element(app, *pixels);
  app.set_status(tr("Image importée — déplacez-la (outil Sélection).",
                    "Image imported — move it (Select tool)."));
}

void open_dropped_files(App& app, const std::vector<std::string>& paths) {
  // Before (hold) shows the last action undone: a drop now would record an
  // edit over it or replace the document under the preview. The files are
  // refused out loud, so the user drops them again after letting go.
  if (app.before_preview_active) {
    app.set_status(tr("Relâche « Avant » pour déposer des fichiers.",
                      "Release \"Before\" to drop files."));
    return;
  }
  using Kind = DocumentReplacement::Kind;
  for (auto path = paths.begin(); path != paths.end(); ++path) {
    if (path->empty()) continue;
    const std::string extension = dropped_file_extension(*path);
    std::optional<Kind> replacing;
    if (extension == "json") {
      replacing = Kind::OpenPath;
    } else if (extension == "psd") {
      replacing = Kind::ImportPsdPath;
    } else if (extension == "svg") {
      replacing = Kind::ImportSvgPath;
    }
    if (!replacing) {
      add_imported_image(app, load_image_file(*path));
      continue;
    }
    // The rest of the drop belongs to the document that replaces this one:
    // it may wait for the unsaved-changes answer, and pictures placed
    // meanwhile would go with the document the user lets go.
    request_document_replacement(
        app, {.kind = *replacing, .path = *path, .dropped_after = {std::next(path), paths.end()}});
    return;
  }
}

}  // namespace morv
