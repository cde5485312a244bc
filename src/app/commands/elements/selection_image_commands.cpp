// The image commands of the Select tool's options bar: images side by side,
// crop and retouch arming, and the upscale (a background job).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "app/tool_actions.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "model/image_size.hpp"
#include "base/num.hpp"
#include "editing/resample.hpp"

namespace morv {
namespace {

// Serves three times in the row: as its left start, as its top and as the space after each image.
constexpr float kArrangeMargin = 16.0f;

// The one selected element, when it is an image of the active layer.
bool one_image_selected(const App& app) {
  if (app.selection.size() != 1) return false;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return false;
  // Reading the first element is valid only because the size was checked to be exactly 1.
  const uint64_t id = *app.selection.begin();
  // The selection holds bare identifiers that may belong to a stroke or a text item, so the id is
  // looked up among the images.
  return std::any_of(layer->images.begin(), layer->images.end(),
                     [id](const ImageItem& image) { return image.id == id; });
}

std::string_view select_an_image_first() {
  return tr("Sélectionne d'abord une image.", "Select an image first.");
}

std::string_view retouch_prompt(RetouchMode mode) {
  switch (mode) {
    case RetouchMode::ObjectRemoval:
      return tr("Suppression d'objet : glissez un rectangle sur l'objet à effacer.",
                "Object removal: drag a rectangle over the object to erase.");
    case RetouchMode::RedEye:
      return tr("Yeux rouges : glissez un rectangle sur l'œil à corriger.",
                "Red eye: drag a rectangle over the eye to fix.");
    case RetouchMode::SkinSmoothing:
      return tr("Retouche peau : glissez un rectangle sur la zone à adoucir.",
                "Skin smoothing: drag a rectangle over the area to soften.");
  }
  // Reached only by a value that none of the cases names; the prompt is then an empty view.
  return {};
}

// w × f, saturating at the largest 32-bit value; a side of 0 becomes 1.
uint32_t scaled_side(uint32_t side, uint32_t factor) {
  // Widened to 64 bits before multiplying, so the product cannot wrap: 70000 × 70000 gives
  // 4900000000, which the last line cuts to 4294967295.
  const uint64_t product = uint64_t{side} * factor;
  if (product == 0) return 1;
  return product > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(product);
}

// The image's pixels, decoded if they were not yet, when they hold exactly
// their stated size; anything else would be read out of bounds.
const PixelBuffer* whole_pixels(ImageItem& image) {
  // Decoding writes into `image`, which is why the parameter is not const.
  ensure_pixels(image);
  if (!image.pixels) return nullptr;
  const PixelBuffer& px = *image.pixels;
  if (px.width == 0 || px.height == 0) return nullptr;
  // Four bytes per pixel: a 100 × 50 buffer must hold exactly 20000 bytes. A longer buffer is
  // turned down as well as a shorter one.
  const uint64_t bytes = uint64_t{px.width} * px.height * 4;
  return px.bytes.size() == bytes ? &px : nullptr;
}

// Done means `after` holds the enlarged pixels. Skipped covers an unusable buffer or an empty
// resampling result, Refused a target size that check_image_size turns down.
enum class UpscaleOutcome : uint8_t { Done, Skipped, Refused };

struct Upscaled {
  UpscaleOutcome outcome = UpscaleOutcome::Skipped;
  ImageItem before, after;
};

// Off the interface thread: the image `before` (a copy) upscaled.
Upscaled upscale_image(const ImageItem& before, uint32_t factor, ProgressSpan progress) {
  // Both sides start as the same image. Decoding happens in `after`, so `before` stays as it was
  // handed in and can serve as the undo side.
  Upscaled out{UpscaleOutcome::Skipped, before, before};
  const PixelBuffer* px = whole_pixels(out.after);
  if (!px) return out;
  const uint32_t nw = scaled_side(px->width, factor);
  const uint32_t nh = scaled_side(px->height, factor);
  // Checked before resampling, so a refused size costs no work. Since scaled_side saturates
  // instead of wrapping, a huge product cannot pass here as a small one.
  if (!check_image_size(nw, nh).ok()) {
    out.outcome = UpscaleOutcome::Refused;
    return out;
  }
  std::vector<uint8_t> bytes =
      resample_rgba(px->bytes, px->width, px->height, nw, nh, lanczos3_kernel(), progress);
  // The outcome is still Skipped from the initial value, so an empty result leaves the image
  // alone.
  if (bytes.empty()) return out;
  // The displayed image must not change: position, size, z and rotation stay.
  out.after.pixels = make_pixels(nw, nh, std::move(bytes));
  // The png field was copied from `before` and predates the new pixels; left in place, it would
  // disagree with them.
  out.after.png.clear();
  out.outcome = UpscaleOutcome::Done;
  return out;
}

}  // namespace

// Scales every image of the active layer to the height of the tallest, keeping proportions, and
// places them in list order. With images of 100 × 50 and 200 × 100 the row is 100 high: the first
// becomes 200 × 100 at x = 16, the second keeps its size at x = 16 + 200 + 16 = 232.
void arrange_images_side_by_side(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || layer->images.empty() ||
      refuse_command_on(app, CommandId::ArrangeSideBySide, layer)) {
    return;
  }
  float tallest = 0.0f;
  for (const ImageItem& image : layer->images) tallest = nan_max(tallest, image.size.y);
  const float row_height = std::max(1.0f, tallest);
  const uint64_t active = app.document.active_layer;
  // Two full copies of the layer list: one stays untouched for undo, the other is rearranged. The
  // document's own layers are not written in this function.
  std::vector<Layer> before = app.document.layers;
  std::vector<Layer> after = before;
  float x = kArrangeMargin;
  for (ImageItem& image : after[active].images) {
    // A height below 1 counts as 1, which rules out a division by zero.
    const float scale = row_height / nan_max(image.size.y, 1.0f);
    image.size = {scale * image.size.x, row_height};
    image.pos = {x, kArrangeMargin};
    x = x + image.size.x + kArrangeMargin;
  }
  app.history.push_edit(app.document,
                        ReplaceLayers{active, active, std::move(before), std::move(after)});
  app.set_status(tr("Images alignées côte à côte.", "Images aligned side by side."));
}

// Only arms the crop: the area comes from a later drag. It needs exactly one selected image and a
// command that is not refused.
void start_crop_mode(App& app) {
  if (!one_image_selected(app)) {
    app.set_status(select_an_image_first());
    return;
  }
  if (refuse_command(app, CommandId::CropImage)) return;
  // The tool is chosen first, so that the crop state written below is not affected by anything the
  // tool change does.
  choose_tool(app, Tool::Select);
  app.crop_mode = true;
  app.gesture.crop_rect.reset();
  app.crop_straighten = 0.0f;
  app.set_status(tr("Recadrage : glissez la zone à garder.", "Crop: drag the area to keep."));
}

// Follows the same order as start_crop_mode: selection check, refusal, tool, then mode and an
// empty rectangle.
void start_retouch_mode(App& app, RetouchMode mode) {
  if (!one_image_selected(app)) {
    app.set_status(select_an_image_first());
    return;
  }
  if (refuse_command(app, CommandId::RetouchImage)) return;
  choose_tool(app, Tool::Select);
  app.retouch_mode = mode;
  app.gesture.retouch_rect.reset();
  app.set_status(retouch_prompt(mode));
}

// Works in two stages: the job computes from copies without touching the App, then the closure it
// returns receives the App and records the results.
void upscale_selected_images(App& app, uint32_t factor) {
  const std::vector<uint64_t> ids = selected_image_ids_or_prompt(app);
  // With no image selected the status line has already been set by the call above, so nothing more
  // is reported.
  if (ids.empty() || refuse_command(app, CommandId::Upscale)) return;
  // Not null here: the ids were gathered from the active layer, and the list is empty when there
  // is none.
  const Layer* layer = active_layer_or_none(app.document);
  // The snapshot: copies share their pixels, which nothing changes in place.
  std::vector<ImageItem> originals;
  for (const uint64_t id : ids) {
    const auto it = std::find_if(layer->images.begin(), layer->images.end(),
                                 [id](const ImageItem& image) { return image.id == id; });
    if (it != layer->images.end()) originals.push_back(*it);
  }
  const std::string name(tr("Suréchantillonner", "Upscale"));
  start_long_job(
      app, {name, out_of_memory_error(name),
            [layer_id = layer->id, factor, originals = std::move(originals)](
                ProgressSpan progress) -> JobApply {
              std::vector<Upscaled> results;
              // A double, so that the shares below are fractions: with four images, the second one
              // covers 0.25 to 0.5 of the progress.
              const double count = static_cast<double>(originals.size());
              for (size_t k = 0; k < originals.size(); ++k) {
                results.push_back(upscale_image(
                    originals[k], factor,
                    progress.part(static_cast<double>(k) / count,
                                  static_cast<double>(k + 1) / count)));
                // Stopping drops the images already finished too, since no closure is returned to
                // apply them.
                if (progress.stopped()) return nullptr;
              }
              // Captures the layer's identifier, not a pointer, because the layer list may change
              // while the job runs. It is mutable so that the results can be moved out.
              return [layer_id, factor, results = std::move(results)](App& app) mutable {
                bool refused = false, done = false;
                for (Upscaled& r : results) {
                  if (r.outcome == UpscaleOutcome::Refused) {
                    app.set_error(tr("Suréchantillonnage refusé : image résultante trop grande.",
                                     "Upscale rejected: resulting image too large."));
                    refused = true;
                  }
                  // Refused and skipped images record nothing, while each finished one becomes an
                  // edit of its own.
                  if (r.outcome != UpscaleOutcome::Done) continue;
                  done = true;
                  // Copied out before `r.before` is moved into the edit.
                  const uint64_t id = r.before.id;
                  app.history.push_edit(
                      app.document, ReplaceImage{layer_id, id, std::move(r.before), std::move(r.after)});
                }
                // A refusal stays the outcome; images skipped for a broken
                // buffer say nothing.
                if (done && !refused) {
                  app.set_status(std::string(tr("Suréchantillonné à", "Upscaled to")) + " " +
                                 std::to_string(factor) + "×.");
                }
              };
            }});
}

}  // namespace morv
