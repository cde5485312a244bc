#include "app/files/dropped_files.hpp"

#include <iterator>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/document_job.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/project_commands.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/document_memory.hpp"
#include "io/image_import.hpp"
#include "io/project_file.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {


std::string_view import_failure_label(ImportedKind kind) {
  return kind == ImportedKind::Psd ? tr("Impossible d'importer le PSD", "Couldn't import the PSD")
                                   : tr("Impossible d'importer le SVG", "Couldn't import the SVG");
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
  if (!document) {
    install_imported_document(app, Result<PreparedDocument>(Error{document.error()}), kind);
    return;
  }
  install_imported_document(app, prepare_document(std::move(*document)), kind);
}

void install_imported_document(App& app, Result<PreparedDocument> document, ImportedKind kind) {
  const bool psd = kind == ImportedKind::Psd;
  if (!document) {
    app.set_error(labelled(import_failure_label(kind), document.error()));
    return;
  }
  const InstallReport report = install_prepared_document(app, std::move(*document));
  const std::string_view done = psd ? tr("Fichier PSD importé.", "PSD file imported.")
                                    : tr("Fichier SVG importé.", "SVG file imported.");
  if (report.clean()) {
    app.set_status(done);
  } else {
    app.set_error(std::string(done) + " " + report.message());
  }
}

std::string import_command_name(ImportedKind kind) {
  return std::string(kind == ImportedKind::Psd ? tr("Importer un PSD…", "Import PSD…")
                                               : tr("Importer un SVG…", "Import SVG…"));
}

void import_document_file(App& app, const std::string& path, ImportedKind kind,
                          std::vector<std::string> dropped_after) {
  start_document_job(
      app, {.name = import_command_name(kind),
            .out_of_memory = labelled(import_failure_label(kind), out_of_memory_text()),
            .read = [path, kind](ProgressSpan progress) {
              // The converters report nothing of their own: their share
              // shows once they are done.
              Result<Document> document =
                  kind == ImportedKind::Psd ? import_psd(path) : import_svg(path);
              progress.report(1, 1);
              return document;
            },
            .read_share = 0.9,
            .settle = [kind](App& app, Result<PreparedDocument> document) {
              install_imported_document(app, std::move(document), kind);
            },
            .dropped_after = std::move(dropped_after)});
}

std::string import_image_command_name() {
  return std::string(tr("Importer une image…", "Import image…"));
}

void import_picture_files(App& app, std::vector<std::string> paths,
                          std::vector<std::string> dropped_after) {
  if (paths.empty()) return;
  const std::string name = import_image_command_name();
  start_long_job(
      app, {name, labelled(tr("Image refusée", "Image rejected"), out_of_memory_text()),
            [paths = std::move(paths), dropped_after = std::move(dropped_after)](
                ProgressSpan progress) -> JobApply {
              auto pictures = std::make_shared<std::vector<Result<SharedPixels>>>();
              pictures->reserve(paths.size());
              for (size_t i = 0; i < paths.size(); ++i) {
                const double n = static_cast<double>(paths.size());
                // Each picture lands on the canvas, which shows it from a
                // texture of its own.
                pictures->push_back(load_image_file(
                    paths[i],
                    progress.part(static_cast<double>(i) / n, static_cast<double>(i + 1) / n),
                    &shown_picture_bytes));
                if (!progress.report(i + 1, paths.size())) return nullptr;
              }
              return [pictures, dropped_after](App& app) {
                // In the order given, each on the document the previous one left.
                for (const Result<SharedPixels>& pixels : *pictures) add_imported_image(app, pixels);
                if (!dropped_after.empty()) open_dropped_files(app, dropped_after);
              };
            }});
}

void add_imported_image(App& app, const Result<SharedPixels>& pixels) {
  if (!pixels) {
    app.set_error(labelled(tr("Image refusée", "Image rejected"), pixels.error()));
    return;
  }
  if (refuse_command(app, CommandId::PlaceImage)) return;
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
  // The pictures before the first replacing file are decoded by one job and
  // placed in order when it ends; the rest of the drop follows them.
  std::vector<std::string> pictures;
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
      pictures.push_back(*path);
      continue;
    }
    if (!pictures.empty()) {
      import_picture_files(app, std::move(pictures), {path, paths.end()});
      return;
    }
    // The rest of the drop belongs to the document that replaces this one:
    // it may wait for the unsaved-changes answer, and pictures placed
    // meanwhile would go with the document the user lets go.
    request_document_replacement(
        app, {.kind = *replacing, .path = *path, .dropped_after = {std::next(path), paths.end()}});
    return;
  }
  import_picture_files(app, std::move(pictures), {});
}

}  // namespace morv
