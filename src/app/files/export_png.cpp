/*
 * Flattens the document, asks for a path, then encodes and writes the PNG in a long job. The
 * flattening comes before the dialog, so the file shows the document as it stood when the command
 * ran, whatever is edited while the path is being chosen. The flat picture is passed on from the
 * flattening to the dialog's callback and from there to the job, which reads nothing from the App.
 */
#include "app/files/export_png.hpp"

#include <cmath>
#include <string>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/document_text.hpp"
#include "app/files/export_job.hpp"
#include "app/files/file_choice.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/picture_encode.hpp"
#include "base/num.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

void report_failure(App& app, const std::string& detail) {
  app.set_error(labelled(tr("Échec de l'export", "Export failed"), detail));
}

// Whole seconds since 1970; 0 for a clock that reads earlier (or nonsense).
uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

void export_png_now(App& app, FileDialogs& dialogs, const Clock& clock);
void write_png_in_background(App& app, const std::string& command,
                             std::shared_ptr<const FlatImage> flat, const std::string& path);

}  // namespace

void export_png(App& app, FileDialogs& dialogs, const Clock& clock) {
  if (refuse_command(app, CommandId::ExportPng)) return;
  const std::string_view failure = tr("Échec de l'export", "Export failed");
  // The budget is asked for before the flattening allocates its picture; a refusal ends the
  // command with no dialog shown.
  if (!ask_memory_budget(app, export_bytes(app.document, app.document.size), failure)) return;
  run_guarding_memory(app, failure, [&] { export_png_now(app, dialogs, clock); });
}

namespace {

void export_png_now(App& app, FileDialogs& dialogs, const Clock& clock) {
  const Rgba page = app.document_background;
  std::optional<FlatImage> flat = flatten_document_rgba(
      app.compositor_cache, document_text(app), app.document, Rgb{page[0], page[1], page[2]});
  if (!flat) {
    app.set_error(tr("Échec du rendu à l'export.", "Export render failed."));
    return;
  }
  // Checked before the dialog, so no path is asked for a picture that has no pixels.
  if (flat->width == 0 || flat->height == 0) {
    report_failure(app, empty_export_area_error().display_text());
    return;
  }
  // The fraction is dropped: a clock at 1700000000.9 names the file with 1700000000.
  const std::string name = "Morvantine-" + std::to_string(whole_seconds(clock.wall_seconds())) +
                           "." + std::string(export_format_extension(ExportFormat::Png));
  const std::string command(tr("Exporter en PNG", "Export as PNG"));
  // The shared pointer keeps the pixels alive until the answer comes, and copies of the callback
  // share them.
  choose_file_to_save(app, dialogs, command, name,
                      {FileFilter{std::string(export_format_display_name(ExportFormat::Png)),
                                  {std::string(export_format_extension(ExportFormat::Png))}}},
                      [flat = std::make_shared<FlatImage>(std::move(*flat)), command](
                          App& app, std::optional<std::string> path) {
                        if (!path) {
                          app.set_status(tr("Export annulé.", "Export cancelled."));
                          return;
                        }
                        write_png_in_background(app, command, flat, *path);
                      });
}

void write_png_in_background(App& app, const std::string& command,
                             std::shared_ptr<const FlatImage> flat, const std::string& path) {
  // A big picture takes a second or more to encode. The texts are the
  // interface language's now.
  const std::string saved = std::string(export_format_display_name(ExportFormat::Png)) + " " +
                            std::string(tr("enregistré", "saved"));
  // The path, the finished text and the quality are captured by value here, because the work runs
  // off the interface thread, where the App must not be read.
  start_export_job(
      app, command, std::string(tr("Échec de l'export", "Export failed")),
      [flat = std::move(flat), path, saved,
       quality = app.jpeg_quality](ProgressSpan progress) -> Result<std::string> {
        const auto encoded = encode_image(flat->width, flat->height, flat->bytes, ExportFormat::Png,
                                          quality, progress.part(0.0, 0.9));
        if (!encoded) return Error{encoded.error().display_text()};
        // The last point where a cancel stops the export, with nine tenths done and nothing
        // written yet. start_export_job drops the error of a stopped job, so this text does not
        // reach the status line then.
        if (!progress.report(9, 10)) return Error{"cancelled"};
        if (const Status written = write_file_atomically(path, bytes_text(*encoded)); !written) {
          return Error{written.error()};
        }
        return labelled(saved, path);
      });
}

}  // namespace

}  // namespace morv
