/*
 * Renders the document once, writes it at each chosen size into one folder, and keeps named
 * profiles of those choices. A run passes through export_multiple_sizes_with, which lists the
 * sizes and refuses what is too big, export_sizes_now, which flattens and asks for the folder, and
 * write_sizes_in_background, whose job loops in write_sizes. The folder step and the job share one
 * constant flattened picture. Format and quality are copied from the App when the job is set up,
 * so later changes in the App do not reach it.
 */
#include "app/files/multi_size_export.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/command_rules.hpp"
#include "app/document_text.hpp"
#include "app/files/export_job.hpp"
#include "app/files/file_choice.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/labelled.hpp"
#include "editing/resample.hpp"
#include "base/i18n.hpp"
#include "io/picture_encode.hpp"
#include "model/image_size.hpp"
#include "base/num.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

void report_failure(App& app, const std::string& detail) {
  app.set_error(labelled(tr("Échec de l'export", "Export failed"), detail));
}

// Keeps the list free of empty and repeated sizes: a 100 × 50 document with 1× and a custom width
// of 100 gets 100 × 50 once.
void add_size(std::vector<ExportSize>& sizes, ExportSize size) {
  if (size.width == 0 || size.height == 0) return;
  if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) return;
  sizes.push_back(size);
}

// Halves round up, so 101 × 51 at 0.5 gives 50.5 × 25.5 and then 51 × 26, and a side of 1 stays 1
// instead of vanishing.
ExportSize scaled(uint32_t width, uint32_t height, float factor) {
  return {export_round(static_cast<float>(width) * factor),
          export_round(static_cast<float>(height) * factor)};
}

// The picture at `size`: as it is at its own size, otherwise resampled from
// the one flattened picture (never from another size).
std::vector<uint8_t> sized_pixels(const FlatImage& flat, ExportSize size) {
  // Compared with the flattened picture, not the document, so pixels already at the right size
  // skip the filter. The result is a copy, since the picture is still needed for the other sizes.
  if (size.width == flat.width && size.height == flat.height) return flat.bytes;
  return resample_rgba(flat.bytes, flat.width, flat.height, size.width, size.height,
                       lanczos3_kernel());
}

// Writes every size, one share of `progress` each; the first failure's text,
// or none when all were written. A cancel stops before the next write: the
// sizes written stay, as they do after a failure.
std::optional<std::string> write_sizes(const FlatImage& flat, const std::vector<ExportSize>& sizes,
                                       ExportFormat format, uint8_t quality,
                                       const std::filesystem::path& folder, ProgressSpan progress) {
  const std::string ext(export_format_extension(format));
  for (size_t i = 0; i < sizes.size(); ++i) {
    ExportSize size = sizes[i];
    size.width = std::max<uint32_t>(size.width, 1);
    size.height = std::max<uint32_t>(size.height, 1);
    const std::vector<uint8_t> pixels = sized_pixels(flat, size);
    if (pixels.empty()) return invalid_buffer_error().display_text();
    const double n = static_cast<double>(sizes.size());
    // Size i gets the share from i/n to (i + 1)/n: with four sizes, the third runs from 0.5 to
    // 0.75.
    const auto encoded =
        encode_image(size.width, size.height, pixels, format, quality,
                     progress.part(static_cast<double>(i) / n, static_cast<double>(i + 1) / n));
    if (!encoded) return encoded.error().display_text();
    // Looked at again after the encoding, which can be long, so that a cancel during it keeps this
    // size from being written.
    if (progress.stopped()) return std::string("cancelled");
    // The name depends on the size and format alone; as the list holds no size twice, no file of a
    // run replaces another of the same run.
    const std::string name =
        "Morvantine-" + std::to_string(size.width) + "x" + std::to_string(size.height) + "." + ext;
    const Status written = write_file_atomically((folder / name).string(), bytes_text(*encoded));
    if (!written) return written.error();
    if (!progress.report(i + 1, sizes.size())) return std::string("cancelled");
  }
  return std::nullopt;
}

}  // namespace

namespace {

void export_sizes_now(App& app, const ExportFlatten& flatten, const std::vector<ExportSize>& sizes);
void write_sizes_in_background(App& app, std::shared_ptr<const FlatImage> flat,
                               const std::vector<ExportSize>& sizes, const std::string& folder);

}  // namespace

uint32_t export_round(float x) { return round_to<uint32_t>(x); }

std::optional<uint32_t> parse_custom_width(std::string_view text) {
  text = trim_unicode(text);
  // One sign at most is dropped: "+800" gives 800, "++800" fails at the second sign, and "+" alone
  // is left empty and refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so the value is never above 32 bits before the next
    // multiplication and the 64-bit sum cannot wrap. 4294967295 is accepted, 4294967296 is not.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::vector<ExportSize> export_size_list(uint32_t width, uint32_t height,
                                         const ExportProfile& settings) {
  std::vector<ExportSize> sizes;
  if (settings.scale_half) add_size(sizes, scaled(width, height, 0.5f));
  if (settings.scale_1) add_size(sizes, {width, height});
  if (settings.scale_2) add_size(sizes, scaled(width, height, 2.0f));
  if (settings.scale_3) add_size(sizes, scaled(width, height, 3.0f));
  // The width is the divisor of the ratio below, so a document without width gets no custom size.
  if (settings.custom_enabled && width > 0) {
    const std::optional<uint32_t> cw = parse_custom_width(settings.custom_width);
    if (cw && *cw > 0) {
      // The height follows the document's proportions: 1000 × 500 with a custom width of 300 gives
      // a ratio of 0.5 and 300 × 150. For 1000 × 1 the height is 0.3, rounds to 0, and add_size
      // drops the size.
      const float ratio = static_cast<float>(height) / static_cast<float>(width);
      add_size(sizes, {*cw, export_round(ratio * static_cast<float>(*cw))});
    }
  }
  return sizes;
}

ExportProfile current_export_settings(const App& app) {
  // The values go in by position, so their order must match ExportProfile. The leading {} is the
  // name, which save_export_profile fills in afterwards.
  return ExportProfile{
      {},          app.export_format, app.jpeg_quality,   app.scale_half,  app.scale_1,
      app.scale_2, app.scale_3,       app.custom_enabled, app.custom_width};
}

void export_multiple_sizes_with(App& app, const ExportFlatten& flatten) {
  if (refuse_command(app, CommandId::ExportSizes)) return;
  const std::vector<ExportSize> sizes = export_size_list(
      app.document.size.width, app.document.size.height, current_export_settings(app));
  if (sizes.empty()) {
    app.set_status(tr("Aucune taille sélectionnée.", "No size selected."));
    return;
  }
  // Refused before anything is rendered, so that the choice can be changed:
  // 3× of a wide document or a huge custom width would otherwise ask the
  // resampler for more memory than exists.
  for (const ExportSize size : sizes) {
    const Status fits = check_image_size(size.width, size.height);
    if (!fits) {
      report_failure(app, fits.error());
      return;
    }
  }
  const std::string_view failure = tr("Échec de l'export", "Export failed");
  // The list is in the order of the choices, not of area, and a custom size can be smaller or
  // larger than the rest, so the largest has to be searched for.
  ExportSize largest = sizes.front();
  for (const ExportSize size : sizes) {
    if (rgba_bytes(size.width, size.height) > rgba_bytes(largest.width, largest.height)) {
      largest = size;
    }
  }
  // The budget is asked for the largest size, not for the sum, because write_sizes handles one
  // size at a time and frees its pixels before the next.
  if (!ask_memory_budget(app, export_bytes(app.document, {largest.width, largest.height}),
                         failure)) {
    return;
  }
  // Every refusal above returns before this and leaves the window open; a failed render or a
  // closed folder chooser comes after it and does not open it again.
  app.multi_size_export_open = false;
  run_guarding_memory(app, failure, [&] { export_sizes_now(app, flatten, sizes); });
}

namespace {

void export_sizes_now(App& app, const ExportFlatten& flatten,
                      const std::vector<ExportSize>& sizes) {
  std::optional<FlatImage> flat = flatten(app);
  if (!flat) {
    app.set_error(tr("Échec du rendu à l'export.", "Export render failed."));
    return;
  }
  if (flat->width == 0 || flat->height == 0) {
    report_failure(app, empty_export_area_error().display_text());
    return;
  }
  // Starting from size_t keeps the product out of 32-bit arithmetic, where 65536 × 65536 would
  // wrap to 0 and let a short buffer through.
  if (flat->bytes.size() < size_t{flat->width} * flat->height * 4) {
    report_failure(app, invalid_buffer_error().display_text());
    return;
  }
  if (!app.file_dialogs) {
    app.set_status(tr("Export annulé.", "Export cancelled."));
    return;
  }
  // The step can outlive this call, so it owns its sizes and shares the picture; copying the step
  // copies a pointer, not the pixels.
  choose_folder(app, *app.file_dialogs,
                std::string(tr("Exporter en plusieurs tailles", "Export multiple sizes")),
                [flat = std::make_shared<const FlatImage>(std::move(*flat)), sizes](
                    App& app, std::optional<std::string> folder) {
                  if (!folder) {
                    app.set_status(tr("Export annulé.", "Export cancelled."));
                    return;
                  }
                  write_sizes_in_background(app, flat, sizes, *folder);
                });
}

void write_sizes_in_background(App& app, std::shared_ptr<const FlatImage> flat,
                               const std::vector<ExportSize>& sizes, const std::string& folder) {
  // Resampling and encoding up to five sizes takes seconds on a big document.
  const std::string done = std::to_string(sizes.size()) + " " +
                           std::string(tr("fichiers exportés", "files exported")) + " (" +
                           std::string(export_format_display_name(app.export_format)) + ").";
  start_export_job(app, std::string(tr("Exporter en plusieurs tailles", "Export multiple sizes")),
                   std::string(tr("Échec de l'export", "Export failed")),
                   [flat = std::move(flat), sizes, folder, done, format = app.export_format,
                    quality = app.jpeg_quality](ProgressSpan progress) -> Result<std::string> {
                     if (const std::optional<std::string> failure =
                             write_sizes(*flat, sizes, format, quality, folder, progress)) {
                       return Error{*failure};
                     }
                     // The count in this text was taken from the list before the run; it is right
                     // because this line is reached only when every size was written.
                     return done;
                   });
}

}  // namespace

void export_multiple_sizes(App& app) {
  export_multiple_sizes_with(app, [](App& a) {
    const Rgba page = a.document_background;
    return flatten_document_rgba(a.compositor_cache, document_text(a), a.document,
                                 Rgb{page[0], page[1], page[2]});
  });
}

void save_export_profile(App& app) {
  // The field is emptied even when the name is refused below. `name` is a view into `typed`, which
  // must stay alive as long as it is used.
  const std::string typed = std::exchange(app.profile_name, std::string());
  const std::string_view name = trim_unicode(typed);
  if (name.empty()) {
    app.set_status(tr("Donne un nom au profil.", "Give the profile a name."));
    return;
  }
  ExportProfile profile = current_export_settings(app);
  profile.name = std::string(name);
  // Removing before adding keeps one profile per name and moves a saved one to the end: saving
  // "web" over web, print gives print, web.
  std::erase_if(app.export_profiles,
                [&](const ExportProfile& p) { return p.name == profile.name; });
  app.export_profiles.push_back(std::move(profile));
  set_export_profiles(app, app.export_profiles);
  app.set_status(tr("Profil d'export enregistré.", "Export profile saved."));
}

// The counterpart of current_export_settings: a setting added to one must be added to the other,
// or profiles would not bring it back.
void apply_export_profile(App& app, const ExportProfile& profile) {
  app.export_format = profile.format;
  app.jpeg_quality = profile.jpeg_quality;
  app.scale_half = profile.scale_half;
  app.scale_1 = profile.scale_1;
  app.scale_2 = profile.scale_2;
  app.scale_3 = profile.scale_3;
  app.custom_enabled = profile.custom_enabled;
  app.custom_width = profile.custom_width;
}

void delete_export_profiles_named(App& app, std::string_view name) {
  // The name is compared while entries shift inside the list, so it must view a string held
  // outside the list.
  std::erase_if(app.export_profiles, [&](const ExportProfile& p) { return p.name == name; });
  set_export_profiles(app, app.export_profiles);
}

}  // namespace morv
