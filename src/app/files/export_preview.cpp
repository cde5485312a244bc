/*
 * Builds the export preview in the background, shows it as a texture and saves the bytes it was
 * encoded to. start_build marks App::export_preview as preparing and hands a request to
 * App::export_preview_jobs; what lands there goes through settle, which fills in the texture and
 * the bytes. save_export_preview acts on the window's step by exporting, dropping or rebuilding.
 * The texture has a single name, kExportPreviewTexture, and is released when the preview is
 * dropped.
 */
#include "app/files/export_preview.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/app.hpp"
#include "app/files/file_choice.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/picture_encode.hpp"
#include "base/num.hpp"
#include "base/num_format.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

std::string_view export_failed() { return tr("Échec de l'export", "Export failed"); }

// Returns 0 without a texture store, without pixels or when the upload fails; settle still keeps
// the encoded bytes then, so they can be exported without a picture on show.
TextureHandle upload_preview(App& app, const FlatImage& shown) {
  if (!app.textures || shown.bytes.empty()) return 0;
  const auto uploaded =
      app.textures->upload(kExportPreviewTexture, shown.width, shown.height, shown.bytes,
                           SourceAlpha::Straight, TextureFiltering::Linear);
  return uploaded ? uploaded->handle : 0;
}

uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

// Saves the bytes the preview already holds, with no second encoding. The callback owns a copy of
// them, since the preview may be gone by the time a path is chosen.
void export_preview_bytes(App& app, const ExportPreview& preview) {
  const std::string ext(export_format_extension(preview.format));
  const std::string name(export_format_display_name(preview.format));
  const std::string default_name =
      "Morvantine-" + std::to_string(whole_seconds(app.clock->wall_seconds())) + "." + ext;
  if (!app.file_dialogs) {
    app.set_status(tr("Export annulé.", "Export cancelled."));
    return;
  }
  choose_file_to_save(
      app, *app.file_dialogs, std::string(tr("Exporter…", "Export…")), default_name,
      {FileFilter{name, {ext}}},
      [bytes = std::make_shared<const std::vector<uint8_t>>(preview.bytes), name](
          App& app, std::optional<std::string> path) {
        if (!path) {
          app.set_status(tr("Export annulé.", "Export cancelled."));
          return;
        }
        const Status written = write_file_atomically(
            *path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!written) {
          app.set_error(labelled(export_failed(), written.error()));
          return;
        }
        app.set_status(labelled(name + " " + std::string(tr("enregistré", "saved")), *path));
      });
}

// Starts the build of (format, selection_only) in place of any running one
// and shows the window preparing it. False, with the status, when refused.
bool start_build(App& app, ExportFormat format, bool selection_only, bool opening) {
  const Document& doc = app.document;
  // A cancelled build holds its memory until it reaches its next step.
  const uint64_t needed =
      budget_mul(export_bytes(doc, doc.size), app.export_preview_jobs.running() + 1);
  // With one cancelled build still running, this asks for twice the bytes of a single export.
  if (!ask_memory_budget(app, needed, export_failed())) return false;
  // Running out of memory part way can leave the preview half changed, so both callers drop it
  // when this returns false.
  return run_guarding_memory(app, export_failed(), [&] {
    const Rgba page = app.document_background;
    ExportPreviewRequest request{doc, Rgb{page[0], page[1], page[2]}, std::nullopt, format,
                                 app.jpeg_quality};
    if (selection_only) request.crop = compute_selection_bounds(app);
    const PixelCrop crop = export_crop(doc.size.width, doc.size.height, request.crop);
    ExportPreview& preview =
        app.export_preview ? *app.export_preview : app.export_preview.emplace();
    // A texture of the same size stays on show while the new build runs; one of another size would
    // not match the new dimensions.
    if (preview.texture && (preview.width != crop.width() || preview.height != crop.height())) {
      app.textures->release(kExportPreviewTexture);
      preview.texture = 0;
    }
    // These bytes belong to the earlier choices. The export button does nothing while preparing is
    // set, so the empty buffer is not written to a file.
    preview.bytes.clear();
    preview.width = crop.width();
    preview.height = crop.height();
    preview.format = format;
    preview.selection_only = selection_only;
    preview.preparing = true;
    app.export_preview_jobs.start(std::move(request), job_gate(app), opening);
  });
}

// A result that lands after the preview was dropped is discarded. A failure is reported with its
// reason; a build that ends with neither failure nor picture is reported only when it was the
// opening one, and otherwise the preview just closes.
void settle(App& app, ExportPreviewJobs::Landed landed) {
  if (!app.export_preview) return;
  if (landed.failure || !landed.picture) {
    drop_export_preview(app);
    if (landed.failure) {
      app.set_error(failure_status(export_failed(), *landed.failure));
    } else if (landed.opening) {
      app.set_error(tr("Échec du rendu à l'export.", "Export render failed."));
    }
    return;
  }
  ExportPreviewPicture& picture = *landed.picture;
  ExportPreview& preview = *app.export_preview;
  // The new upload replaces the old texture under the same name.
  const bool uploaded = run_guarding_memory(
      app, export_failed(), [&] { preview.texture = upload_preview(app, picture.shown); });
  if (!uploaded) {
    drop_export_preview(app);
    return;
  }
  preview.bytes = std::move(picture.bytes);
  preview.width = picture.width;
  preview.height = picture.height;
  preview.preparing = false;
}

}  // namespace

// The first drop clears the earlier preview, its texture and its jobs; the second removes what a
// refused or failed start may have left.
bool open_export_preview(App& app, ExportFormat format, bool selection_only) {
  drop_export_preview(app);
  if (start_build(app, format, selection_only, true)) return true;
  drop_export_preview(app);
  return false;
}

void poll_export_preview(App& app) {
  if (std::optional<ExportPreviewJobs::Landed> landed = app.export_preview_jobs.take()) {
    settle(app, std::move(*landed));
  }
}

void finish_export_preview(App& app) {
  if (std::optional<ExportPreviewJobs::Landed> landed = app.export_preview_jobs.finish()) {
    settle(app, std::move(*landed));
  }
}

// Fits the longer side into 220 without enlarging: 1080 × 1920 becomes 123.75 × 220, and 100 × 50
// stays as it is. A size of 0 × 0 takes scale 1, which avoids a division by zero.
PreviewDisplaySize export_preview_display_size(uint32_t width, uint32_t height) {
  const float longer = static_cast<float>(std::max(width, height));
  const float s = longer > 0.0f ? std::min(220.0f / longer, 1.0f) : 1.0f;
  return {static_cast<float>(width) * s, static_cast<float>(height) * s};
}

std::string encoded_size_text(size_t bytes) {
  const double b = static_cast<double>(bytes);
  // Below 1,048,576 bytes the size is in Ko and at least 1, so 300 bytes read as 1 Ko; 1,572,864
  // bytes come to 1.5 Mo.
  if (bytes < 1'048'576) return format_fixed(std::max(b / 1024.0, 1.0), 0) + " Ko";
  return format_fixed(b / 1'048'576.0, 1) + " Mo";
}

std::string export_preview_label(const ExportPreview& preview) {
  return std::to_string(preview.width) + " × " + std::to_string(preview.height) + " · ≈ " +
         encoded_size_text(preview.bytes.size());
}

void drop_export_preview(App& app) {
  // The jobs are dropped even with no preview up; the texture is released only if there was one,
  // so a repeated call does no more.
  app.export_preview_jobs.drop();
  if (!app.export_preview) return;
  app.export_preview.reset();
  if (app.textures) app.textures->release(kExportPreviewTexture);
}

void save_export_preview(App& app, const ExportPreviewStep& step) {
  if (!app.export_preview) return;
  if (step.export_clicked && !app.export_preview->preparing) {
    // Moved out first, because the drop resets App::export_preview and the export still needs the
    // bytes and the format.
    const ExportPreview preview = std::move(*app.export_preview);
    drop_export_preview(app);
    export_preview_bytes(app, preview);
    return;
  }
  if (step.cancel_clicked || !step.window_open) {
    drop_export_preview(app);
    return;
  }
  const bool changed = step.format != app.export_preview->format ||
                       step.selection_only != app.export_preview->selection_only;
  // start_build stores the new format and selection choice, so the same step on the next frame
  // starts nothing. The quality is not kept in the preview, so only its release asks for a
  // rebuild.
  if (!changed && !step.quality_released) return;
  if (!start_build(app, step.format, step.selection_only, app.export_preview_jobs.opening())) {
    drop_export_preview(app);
  }
}

}  // namespace morv
