#include "app/files/export_preview.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/files/file_choice.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/memory_guard.hpp"
#include "i18n.hpp"
#include "io/picture_encode.hpp"
#include "num.hpp"
#include "num_format.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"
#include "tools/resample.hpp"

namespace morv {
namespace {

// The rectangle [x0, x1) × [y0, y1) of the flattened picture, rows copied one
// by one; the picture unchanged when the box misses it.
FlatImage crop_to_box(FlatImage flat, const SelectionBounds& box) {
  const float w = static_cast<float>(flat.width), h = static_cast<float>(flat.height);
  const auto clamp_side = [](float v, float side) { return std::clamp(v, 0.0f, side); };
  const uint32_t x0 = sat_cast<uint32_t>(clamp_side(std::floor(box.min.x), w));
  const uint32_t y0 = sat_cast<uint32_t>(clamp_side(std::floor(box.min.y), h));
  const uint32_t x1 = sat_cast<uint32_t>(clamp_side(std::ceil(box.max.x), w));
  const uint32_t y1 = sat_cast<uint32_t>(clamp_side(std::ceil(box.max.y), h));
  if (!(x0 < x1 && y0 < y1)) return flat;
  FlatImage out{x1 - x0, y1 - y0, {}};
  out.bytes.resize(size_t{out.width} * out.height * 4);
  const size_t row_bytes = size_t{out.width} * 4;
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* src = flat.bytes.data() + ((size_t{y0} + y) * flat.width + x0) * 4;
    std::copy_n(src, row_bytes, out.bytes.data() + size_t{y} * row_bytes);
  }
  return out;
}

// The picture is never drawn larger than twice its 220 shown points, and a
// full-size upload could exceed what a driver accepts.
TextureHandle upload_preview(App& app, const FlatImage& picture) {
  if (!app.textures) return 0;
  const uint32_t longer = std::max(picture.width, picture.height);
  uint32_t w = picture.width, h = picture.height;
  std::vector<uint8_t> reduced;
  if (longer > kExportPreviewUploadSide) {
    const float s = static_cast<float>(kExportPreviewUploadSide) / static_cast<float>(longer);
    w = std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(picture.width) * s));
    h = std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(picture.height) * s));
    reduced = resample_rgba(picture.bytes, picture.width, picture.height, w, h, triangle_kernel());
    if (reduced.empty()) return 0;
  }
  const std::vector<uint8_t>& pixels = reduced.empty() ? picture.bytes : reduced;
  const auto uploaded = app.textures->upload(kExportPreviewTexture, w, h, pixels,
                                             SourceAlpha::Straight, TextureFiltering::Linear);
  return uploaded ? uploaded->handle : 0;
}

uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

std::optional<ExportPreview> build_preview_now(App& app, ExportFormat format, bool selection_only);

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
          app.set_error(std::string(tr("Échec de l'export", "Export failed")) + " : " +
                        written.error());
          return;
        }
        app.set_status(name + " " + std::string(tr("enregistré", "saved")) + " : " + *path);
      });
}

}  // namespace

std::optional<ExportPreview> build_export_preview(App& app, ExportFormat format,
                                                  bool selection_only) {
  const std::string_view failure = tr("Échec de l'export", "Export failed");
  if (!ask_memory_budget(app, export_bytes(app.document, app.document.size), failure)) {
    return std::nullopt;
  }
  std::optional<ExportPreview> preview;
  run_guarding_memory(app, failure,
                      [&] { preview = build_preview_now(app, format, selection_only); });
  return preview;
}

namespace {

std::optional<ExportPreview> build_preview_now(App& app, ExportFormat format, bool selection_only) {
  const Rgba page = app.document_background;
  std::optional<FlatImage> flat = flatten_document_rgba(
      app.compositor_cache, document_text(app), app.document, Rgb{page[0], page[1], page[2]});
  if (!flat) return std::nullopt;
  FlatImage picture = std::move(*flat);
  if (selection_only) {
    if (const std::optional<SelectionBounds> box = compute_selection_bounds(app)) {
      picture = crop_to_box(std::move(picture), *box);
    }
  }
  auto encoded =
      encode_image(picture.width, picture.height, picture.bytes, format, app.jpeg_quality);
  if (!encoded) return std::nullopt;
  ExportPreview preview;
  preview.bytes = std::move(*encoded);
  preview.width = picture.width;
  preview.height = picture.height;
  preview.format = format;
  preview.selection_only = selection_only;
  preview.texture = upload_preview(app, picture);
  return preview;
}

}  // namespace

PreviewDisplaySize export_preview_display_size(uint32_t width, uint32_t height) {
  const float longer = static_cast<float>(std::max(width, height));
  const float s = longer > 0.0f ? std::min(220.0f / longer, 1.0f) : 1.0f;
  return {static_cast<float>(width) * s, static_cast<float>(height) * s};
}

std::string encoded_size_text(size_t bytes) {
  const double b = static_cast<double>(bytes);
  if (bytes < 1'048'576) return format_fixed(std::max(b / 1024.0, 1.0), 0) + " Ko";
  return format_fixed(b / 1'048'576.0, 1) + " Mo";
}

std::string export_preview_label(const ExportPreview& preview) {
  return std::to_string(preview.width) + " × " + std::to_string(preview.height) + " · ≈ " +
         encoded_size_text(preview.bytes.size());
}

void drop_export_preview(App& app) {
  if (!app.export_preview) return;
  app.export_preview.reset();
  if (app.textures) app.textures->release(kExportPreviewTexture);
}

void save_export_preview(App& app, const ExportPreviewStep& step) {
  if (!app.export_preview) return;
  if (step.export_clicked) {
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
  if (!changed && !step.quality_released) return;
  // The new upload replaces the old texture under the same name.
  std::optional<ExportPreview> rebuilt =
      build_export_preview(app, step.format, step.selection_only);
  if (!rebuilt) {
    drop_export_preview(app);
    return;
  }
  app.export_preview = std::move(rebuilt);
}

}  // namespace morv
