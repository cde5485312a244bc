#include "app/commands/pixels/filter_commands.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "history/element_edits.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "editing/filters.hpp"

namespace morv {
namespace {

// A copy of `from` made a few megabytes at a time, the cancel looked at
// between them; none once cancelled. On a loaded machine the first touch
// of a large picture's fresh pages takes a good part of a second, and a
// close waits for the job.
std::optional<std::vector<uint8_t>> copy_unless_stopped(const std::vector<uint8_t>& from,
                                                        ProgressSpan progress) {
  constexpr size_t kStep = size_t{4} << 20;
  std::vector<uint8_t> to;
  to.reserve(from.size());
  for (size_t at = 0; at < from.size(); at += kStep) {
    if (progress.stopped()) return std::nullopt;
    const size_t count = std::min(kStep, from.size() - at);
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
              from.begin() + static_cast<std::ptrdiff_t>(at + count));
  }
  return to;
}

// The filtered image, or none when its pixels cannot be had (a picture kept
// as its stored text is decoded first, and one that still fails is skipped
// rather than replaced by an image without pixels or PNG) or the work was
// cancelled.
std::optional<ImageItem> filtered(const ImageItem& before, AdjustmentPreset preset,
                                  ProgressSpan progress) {
  ImageItem after = before;
  if (!ensure_pixels(after)) return std::nullopt;
  const uint32_t w = after.pixel_width(), h = after.pixel_height();
  if (after.pixels->bytes.size() != size_t{w} * h * 4) return std::nullopt;
  std::optional<std::vector<uint8_t>> copied = copy_unless_stopped(after.pixels->bytes, progress);
  if (!copied) return std::nullopt;
  std::vector<uint8_t> bytes = std::move(*copied);
  apply_adjustment_preset(preset, bytes, w, h, progress);
  after.pixels = make_pixels(w, h, std::move(bytes));
  // Emptied: the next save encodes the filtered pixels.
  after.png.clear();
  return after;
}

struct Replacement {
  ImageItem before;
  ImageItem after;
};

// On the interface thread: the edits the filter made, one per image.
JobApply record_replacements(uint64_t layer_id, AdjustmentPreset preset,
                             std::vector<Replacement> replacements) {
  return [layer_id, preset, replacements = std::move(replacements)](App& app) mutable {
    for (Replacement& r : replacements) {
      const uint64_t id = r.before.id;
      app.history.push_edit(app.document,
                            ReplaceImage{layer_id, id, std::move(r.before), std::move(r.after)});
    }
    if (replacements.empty()) {
      app.set_error(
          tr("Image illisible : filtre non appliqué.", "Unreadable image: filter not applied."));
      return;
    }
    app.set_status(std::string(tr("Filtre appliqué : ", "Filter applied: ")) +
                   std::string(adjustment_preset_display_name(preset)));
  };
}

}  // namespace

void apply_filter_to_selected_images(App& app, AdjustmentPreset preset) {
  const std::vector<uint64_t> ids = selected_image_ids_or_prompt(app);
  if (ids.empty() || refuse_command(app, CommandId::Filter)) return;
  const Layer* active = active_layer_or_none(app.document);
  // The snapshot: copies share their pixels, which nothing changes in place.
  std::vector<ImageItem> originals;
  for (const uint64_t id : ids) {
    for (const ImageItem& item : active->images) {
      if (item.id == id) {
        originals.push_back(item);
        break;
      }
    }
  }
  const std::string name(adjustment_preset_display_name(preset));
  start_long_job(
      app, {name, out_of_memory_error(name),
            [layer_id = active->id, preset, originals = std::move(originals)](
                ProgressSpan progress) -> JobApply {
              std::vector<Replacement> done;
              const double count = static_cast<double>(originals.size());
              for (size_t k = 0; k < originals.size(); ++k) {
                std::optional<ImageItem> after =
                    filtered(originals[k], preset,
                             progress.part(static_cast<double>(k) / count,
                                           static_cast<double>(k + 1) / count));
                if (progress.stopped()) return nullptr;
                if (after) done.push_back({originals[k], std::move(*after)});
              }
              return record_replacements(layer_id, preset, std::move(done));
            }});
}

}  // namespace morv
