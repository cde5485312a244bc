// The press of a tool that paints a layer's pixels where a placed picture
// of the layer hides them: the picture becomes the layer's pixels (one
// "Pixelliser" / "Rasterize" step) so that the stroke shows and has pixels
// to work on, or the stroke is refused with the reason.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/document_text.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "model/layer_shown.hpp"
#include "render/rasterize_images.hpp"

namespace morv {
namespace {

std::vector<uint64_t> pictures_at(const Layer& layer, Vec2 point) {
  std::vector<uint64_t> ids;
  if (!layer.visible || !layer_shows_own_content(layer)) return ids;
  for (const ImageItem& image : layer.images) {
    if (image.has_pixels() && picture_covers(image, point)) ids.push_back(image.id);
  }
  return ids;
}

bool picture_on_another_layer(const Document& doc, const Layer& active, Vec2 point) {
  return std::any_of(doc.layers.begin(), doc.layers.end(), [&](const Layer& layer) {
    return layer.id != active.id && !pictures_at(layer, point).empty();
  });
}

// The ids of the layer's elements that the other layer no longer holds.
std::vector<uint64_t> gone_elements(const Layer& before, const Layer& after) {
  std::vector<uint64_t> kept, gone;
  for (const auto& [id, z] : after.element_ids()) kept.push_back(id);
  for (const auto& [id, z] : before.element_ids()) {
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) gone.push_back(id);
  }
  return gone;
}

struct RasterizedLayer {
  Layer after;
  bool elements_below = false;
};

// `layer` with those pictures made its pixels, looking the same; the
// selection lets go of what went. Nothing when refused, the reason in the
// status.
std::optional<RasterizedLayer> rasterized_layer(App& app, const Layer& layer,
                                                const std::vector<uint64_t>& ids) {
  const std::string_view failure = tr("Impossible de pixelliser", "Can't rasterize");
  const Size2u size = app.document.size;
  // With elements below the pictures the layer is rendered both ways and
  // the whole page may be written; otherwise only the pictures' area, whose
  // edges may reach one more tile on each side.
  const bool below = elements_below_pictures(layer, ids);
  const PixelRect area = below ? PixelRect{0, 0, int32_t(size.width), int32_t(size.height)}
                               : pictures_area(layer, size, ids);
  const uint64_t tiles =
      rgba_bytes(uint64_t(area.width()) + 2 * kTileSize, uint64_t(area.height()) + 2 * kTileSize);
  const uint64_t images = below ? 7 : 1;
  if (!ask_memory_budget(app,
                         budget_add(budget_mul(rgba_bytes(size.width, size.height), images), tiles),
                         failure)) {
    return std::nullopt;
  }
  std::optional<RasterizedLayer> out;
  run_guarding_memory(app, failure, [&] {
    Rasterized rasterized = rasterize_images(layer, size, ids, document_text(app));
    for (const uint64_t id : gone_elements(layer, rasterized.layer)) app.selection.remove(id);
    out = RasterizedLayer{std::move(rasterized.layer), rasterized.elements_below};
  });
  return out;
}

void say_rasterized(App& app, bool elements_below) {
  if (elements_below) {
    app.set_status(
        tr("Photo pixellisée avec les éléments placés dessous : ils font maintenant "
           "partie des pixels du calque.",
           "Photo rasterized with the elements under it: they are now part of the "
           "layer's pixels."));
  } else {
    app.set_status(tr("Photo pixellisée : elle fait maintenant partie des pixels du calque.",
                      "Photo rasterized: it is now part of the layer's pixels."));
  }
}

// False when refused, the reason in the status.
bool rasterize_pictures(App& app, const Layer& layer, const std::vector<uint64_t>& ids) {
  std::optional<RasterizedLayer> rasterized = rasterized_layer(app, layer, ids);
  if (!rasterized) return false;
  // The step holds this layer alone; its tiles and pictures are shared.
  app.history.push_edit(app.document, RasterizeLayer{layer, std::move(rasterized->after)});
  say_rasterized(app, rasterized->elements_below);
  return true;
}

// The pictures of the layer under the segment, sampled a pixel apart (the
// press looks at one point; a dab's own reach is not counted either).
std::vector<uint64_t> pictures_on_segment(const Layer& layer, Vec2 from, Vec2 to) {
  std::vector<uint64_t> ids;
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  const int steps = std::isfinite(length) ? static_cast<int>(std::min(std::ceil(length), 8192.0f)) : 0;
  for (int k = 0; k <= steps; ++k) {
    const float t = steps == 0 ? 1.0f : static_cast<float>(k) / static_cast<float>(steps);
    for (uint64_t id : pictures_at(layer, from + (to - from) * t)) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace

bool prepare_pixel_press(App& app, std::optional<Vec2> point, PixelPress press) {
  app.gesture.pixel_press_refused = false;
  // The mask being edited takes these tools' dabs: no picture hides it.
  if (press == PixelPress::PaintsLayerOrMask && app.mask_edit_mode) return false;
  const Layer* layer = paint_target_layer(app.document);
  if (!layer || !point || !std::isfinite(point->x) || !std::isfinite(point->y)) return false;
  const std::vector<uint64_t> own = pictures_at(*layer, *point);
  if (!own.empty()) {
    // Pixels under the picture are hidden as much as missing ones: painted
    // or retouched there, the stroke would not show.
    commit_raster_stroke(app);
    app.gesture.pixel_press_refused = !rasterize_pictures(app, *layer, own);
    return app.gesture.pixel_press_refused;
  }
  if (press != PixelPress::ReadsLayer) return false;
  const auto x = static_cast<int32_t>(std::clamp(std::floor(point->x), -1e9f, 1e9f));
  const auto y = static_cast<int32_t>(std::clamp(std::floor(point->y), -1e9f, 1e9f));
  if ((layer->raster.get_pixel(x, y) >> 24) != 0) return false;
  if (!picture_on_another_layer(app.document, *layer, *point)) return false;
  app.gesture.pixel_press_refused = true;
  app.set_error(
      tr("Les outils de retouche peignent les pixels du calque actif : cette photo "
         "est sur un autre calque. Choisis d'abord son calque.",
         "Retouch tools paint the active layer's pixels: this photo is on another "
         "layer. Choose its layer first."));
  return true;
}

void rasterize_pictures_entered(App& app, Vec2 from, Vec2 to) {
  if (app.mask_edit_mode || app.gesture.pixel_press_refused) return;
  StrokeTiles& stroke = app.gesture.stroke_before_tiles;
  const Layer* layer = paint_target_layer(app.document);
  if (!layer || layer->images.empty() || stroke.layer_id != layer->id ||
      stroke.target != PaintTarget::Raster) {
    return;
  }
  const std::vector<uint64_t> ids = pictures_on_segment(*layer, from, to);
  if (ids.empty()) return;
  std::optional<RasterizedLayer> rasterized = rasterized_layer(app, *layer, ids);
  if (!rasterized) {
    // The rest of the stroke would land under the picture.
    app.gesture.pixel_press_refused = true;
    return;
  }
  if (!stroke.document_before) {
    // The document as the stroke found it: its dabs so far taken back.
    auto before = std::make_shared<Document>(app.document);
    Layer* unpainted = before->find_layer(layer->id);
    for (const auto& [key, tile] : stroke.tiles) unpainted->raster.put_tile(key, tile);
    stroke.document_before = std::move(before);
  }
  *app.document.find_layer(layer->id) = std::move(rasterized->after);
  mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
  say_rasterized(app, rasterized->elements_below);
}

}  // namespace morv
