#include "app/commands/elements/filter_commands.hpp"

#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/layers/layer_lock.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "history/element_edits.hpp"
#include "i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "tools/filters.hpp"

namespace morv {
namespace {

// The filtered image, or none when its pixels cannot be had: a picture kept
// as its stored text is decoded first, and one that still fails is skipped
// rather than replaced by an image without pixels or PNG.
std::optional<ImageItem> filtered(const ImageItem& before, AdjustmentPreset preset) {
  ImageItem after = before;
  if (!ensure_pixels(after)) return std::nullopt;
  const uint32_t w = after.pixel_width(), h = after.pixel_height();
  if (after.pixels->bytes.size() != size_t{w} * h * 4) return std::nullopt;
  std::vector<uint8_t> bytes = after.pixels->bytes;
  apply_adjustment_preset(preset, bytes, w, h);
  after.pixels = make_pixels(w, h, std::move(bytes));
  // Emptied: the next save encodes the filtered pixels.
  after.png.clear();
  return after;
}

}  // namespace

void apply_filter_to_selected_images(App& app, AdjustmentPreset preset) {
  const std::vector<uint64_t> ids = selected_image_ids_or_prompt(app);
  if (ids.empty() || refuse_locked_active_layer(app)) return;
  const uint64_t layer_id = active_layer_or_none(app.document)->id;
  size_t done = 0;
  for (const uint64_t id : ids) {
    // Looked up again each time: the previous edit rewrote the layer's list.
    const Layer* active = active_layer_or_none(app.document);
    const ImageItem* found = nullptr;
    for (const ImageItem& item : active->images) {
      if (item.id == id) {
        found = &item;
        break;
      }
    }
    if (!found) continue;
    const ImageItem before = *found;
    std::optional<ImageItem> after = filtered(before, preset);
    if (!after) continue;
    app.history.push_edit(app.document, ReplaceImage{layer_id, id, before, std::move(*after)});
    drop_image_texture(app, id);
    ++done;
  }
  if (done == 0) {
    app.set_error(
        tr("Image illisible : filtre non appliqué.", "Unreadable image: filter not applied."));
    return;
  }
  app.set_status(std::string(tr("Filtre appliqué : ", "Filter applied: ")) +
                 std::string(adjustment_preset_display_name(preset)));
}

}  // namespace morv
