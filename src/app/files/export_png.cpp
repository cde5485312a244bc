#include "app/files/export_png.hpp"

#include <cmath>
#include <string>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/memory_guard.hpp"
#include "i18n.hpp"
#include "io/picture_encode.hpp"
#include "num.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

void report_failure(App& app, const std::string& detail) {
  app.set_error(std::string(tr("Échec de l'export", "Export failed")) + " : " + detail);
}

// Whole seconds since 1970; 0 for a clock that reads earlier (or nonsense).
uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

void export_png_now(App& app, FileDialogs& dialogs, const Clock& clock);

}  // namespace

void export_png(App& app, FileDialogs& dialogs, const Clock& clock) {
  const std::string_view failure = tr("Échec de l'export", "Export failed");
  if (!ask_memory_budget(app, export_bytes(app.document, app.document.size), failure)) return;
  run_guarding_memory(app, failure, [&] { export_png_now(app, dialogs, clock); });
}

namespace {

void export_png_now(App& app, FileDialogs& dialogs, const Clock& clock) {
  const Rgba page = app.document_background;
  const std::optional<FlatImage> flat = flatten_document_rgba(
      app.compositor_cache, document_text(app), app.document, Rgb{page[0], page[1], page[2]});
  if (!flat) {
    app.set_error(tr("Échec du rendu à l'export.", "Export render failed."));
    return;
  }
  if (flat->width == 0 || flat->height == 0) {
    report_failure(app, empty_export_area_error().display_text());
    return;
  }
  const std::string name = "Morvantine-" + std::to_string(whole_seconds(clock.wall_seconds())) +
                           "." + std::string(export_format_extension(ExportFormat::Png));
  const std::optional<std::string> path = dialogs.save_file(
      name, {FileFilter{std::string(export_format_display_name(ExportFormat::Png)),
                        {std::string(export_format_extension(ExportFormat::Png))}}});
  if (!path) {
    app.set_status(tr("Export annulé.", "Export cancelled."));
    return;
  }
  const auto encoded =
      encode_image(flat->width, flat->height, flat->bytes, ExportFormat::Png, app.jpeg_quality);
  if (!encoded) {
    report_failure(app, encoded.error().display_text());
    return;
  }
  const std::vector<uint8_t>& bytes = *encoded;
  const Status written = write_file_atomically(
      *path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) {
    report_failure(app, written.error());
    return;
  }
  app.set_status(std::string(export_format_display_name(ExportFormat::Png)) + " " +
                 std::string(tr("enregistré", "saved")) + " : " + *path);
}

}  // namespace

}  // namespace morv
