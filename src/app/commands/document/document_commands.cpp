#include "app/commands/document/document_commands.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/prepared_snapshot.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/embedded_pixels.hpp"
#include "model/image_size.hpp"
#include "model/text_geometry.hpp"
#include "base/num.hpp"
#include "render/compositor.hpp"
#include "editing/element_transforms.hpp"
#include "editing/resample.hpp"

namespace morv {
namespace {

constexpr uint32_t kMaxSide = 16384;

uint32_t clamp_side(uint32_t v) { return std::clamp<uint32_t>(v, 1, kMaxSide); }

std::string size_text(uint32_t w, uint32_t h) {
  return std::to_string(w) + "×" + std::to_string(h);
}

// Calls f on the document's layer list, then on every frame's.
template <class F>
void for_each_layer_list(Document& doc, F&& f) {
  f(doc.layers);
  for (AnimationFrame& frame : doc.frames) f(frame.layers);
}

// Every layer of the document and of its frames, so that a job can report
// them as its steps.
std::vector<Layer*> every_layer(Document& doc) {
  std::vector<Layer*> out;
  for_each_layer_list(doc, [&](std::vector<Layer>& layers) {
    for (Layer& layer : layers) out.push_back(&layer);
  });
  return out;
}

// Mirrors an image's pixels in place (a new shared buffer), rows reversed
// or each row reversed.
void mirror_image_pixels(ImageItem& image, bool horizontal) {
  ensure_pixels(image);
  const uint32_t w = image.pixel_width(), h = image.pixel_height();
  if (w == 0 || h == 0 || image.pixels->bytes.size() < size_t{w} * h * 4) return;
  const std::vector<uint8_t>& src = image.pixels->bytes;
  std::vector<uint8_t> out(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t sx = horizontal ? w - 1 - x : x, sy = horizontal ? y : h - 1 - y;
      std::copy_n(src.data() + (size_t{sy} * w + sx) * 4, 4, out.data() + (size_t{y} * w + x) * 4);
    }
  }
  image.pixels = make_pixels(w, h, std::move(out));
  image.png.clear();
}

void flip_layer(Layer& layer, bool horizontal, Size2u size) {
  const float W = static_cast<float>(size.width), H = static_cast<float>(size.height);
  const auto map = [&](Vec2 p) { return horizontal ? Vec2{W - p.x, p.y} : Vec2{p.x, H - p.y}; };
  for (Stroke& s : layer.strokes) map_stroke_geometry(s, map);
  for (TextItem& t : layer.texts) {
    const TextBox b = text_item_size(t);
    if (horizontal) {
      t.pos.x += W - (b.x0 + b.x1);
    } else {
      t.pos.y += H - (b.y0 + b.y1);
    }
    t.rot = -t.rot;
  }
  for (ImageItem& image : layer.images) {
    if (horizontal) {
      image.pos.x = W - (image.pos.x + image.size.x);
    } else {
      image.pos.y = H - (image.pos.y + image.size.y);
    }
    image.rot = -image.rot;
    mirror_image_pixels(image, horizontal);
  }
  map_fill_gradient(layer, map);
  if (!layer.raster.empty())
    layer.raster = layer.raster.flipped(horizontal, size.width, size.height);
  if (layer.mask && !layer.mask->empty()) {
    layer.mask = layer.mask->flipped(horizontal, size.width, size.height);
  }
}

// The size and origin of a resampled tile box: each rounded halves away from
// zero, sizes at least 1, saturating.
struct ScaledBox {
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
};

ScaledBox scaled_box(const RgbaRegion& region, float sx, float sy) {
  return {std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(region.width) * sx)),
          std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(region.height) * sy)),
          round_to<int32_t>(static_cast<float>(region.origin_x) * sx),
          round_to<int32_t>(static_cast<float>(region.origin_y) * sy)};
}

// The tile box to_rgba would give, without its pixels.
RgbaRegion tile_box(const Raster& raster) {
  int64_t min_tx = INT64_MAX, max_tx = INT64_MIN, min_ty = INT64_MAX, max_ty = INT64_MIN;
  for (const auto& [key, tile] : raster.tiles()) {
    min_tx = std::min<int64_t>(min_tx, key.tx);
    max_tx = std::max<int64_t>(max_tx, key.tx);
    min_ty = std::min<int64_t>(min_ty, key.ty);
    max_ty = std::max<int64_t>(max_ty, key.ty);
  }
  const auto to_i32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const auto to_u32 = [](int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
  };
  RgbaRegion box;
  box.origin_x = to_i32(min_tx * kTileSize);
  box.origin_y = to_i32(min_ty * kTileSize);
  box.width = to_u32((max_tx - min_tx + 1) * kTileSize);
  box.height = to_u32((max_ty - min_ty + 1) * kTileSize);
  return box;
}

// The size guard's refusal for the first raster or mask, of the document's
// layers or of any frame's, whose resampled box would pass the embedded-pixel
// limit. Resampling such a raster gives nothing, so going ahead would empty
// the layer and still report a resize. Image items keep their pixels (only
// their placement scales), so no limit applies to them.
Status check_scaled_rasters(Document& doc, float sx, float sy) {
  Status refused = Status::success();
  const auto check = [&](const Raster& raster) {
    if (!refused.ok() || raster.empty()) return;
    const ScaledBox box = scaled_box(tile_box(raster), sx, sy);
    refused = check_embedded_pixels_size(box.width, box.height);
  };
  for_each_layer_list(doc, [&](std::vector<Layer>& layers) {
    for (const Layer& layer : layers) {
      check(layer.raster);
      if (layer.mask) check(*layer.mask);
    }
  });
  return refused;
}

bool usable(const std::optional<RgbaRegion>& region) {
  return region && region->width != 0 && region->height != 0 &&
         region->bytes.size() >= size_t{region->width} * region->height * 4;
}

// The raster resampled by (sx, sy), its box origin scaled the same way;
// empty when the raster has nothing to give. Layers are done one at a time so
// that only one flattened buffer lives at once.
Raster resampled_raster(const Raster& raster, float sx, float sy, ProgressSpan progress) {
  std::optional<RgbaRegion> region = raster.to_rgba();
  if (!usable(region)) return Raster{};
  const ScaledBox box = scaled_box(*region, sx, sy);
  region->bytes.resize(size_t{region->width} * region->height * 4);
  const std::vector<uint8_t> out = resample_rgba(region->bytes, region->width, region->height,
                                                 box.width, box.height, triangle_kernel(), progress);
  region.reset();
  return Raster::from_rgba(box.x, box.y, box.width, box.height, out);
}

// The same for a mask, filtered as mask values (alpha 0 shows fully) and
// written back as opaque greys.
Raster resampled_mask(const Raster& mask, float sx, float sy, ProgressSpan progress) {
  std::optional<RgbaRegion> region = mask.to_rgba();
  if (!usable(region)) return Raster{};
  const ScaledBox box = scaled_box(*region, sx, sy);
  std::vector<uint8_t> values(size_t{region->width} * region->height);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint8_t* p = region->bytes.data() + i * 4;
    values[i] = p[3] == 0 ? 255 : p[0];
  }
  const uint32_t src_w = region->width, src_h = region->height;
  region.reset();
  const std::vector<uint8_t> scaled =
      resample_plane(values, src_w, src_h, box.width, box.height, triangle_kernel(), progress);
  values = {};
  std::vector<uint8_t> grey(scaled.size() * 4);
  for (size_t i = 0; i < scaled.size(); ++i) {
    grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = scaled[i];
    grey[i * 4 + 3] = 255;
  }
  return Raster::from_rgba(box.x, box.y, box.width, box.height, grey);
}

void scale_layer(Layer& layer, float sx, float sy, ProgressSpan progress) {
  scale_layer_elements(layer, sx, sy);
  const bool has_mask = layer.mask && !layer.mask->empty();
  const double raster_share = has_mask ? 0.5 : 1.0;
  if (!layer.raster.empty()) {
    layer.raster = resampled_raster(layer.raster, sx, sy, progress.part(0.0, raster_share));
  }
  if (has_mask) layer.mask = resampled_mask(*layer.mask, sx, sy, progress.part(raster_share, 1.0));
}

}  // namespace

bool translate_document(Document& doc, float dx, float dy, ProgressSpan progress) {
  const std::vector<Layer*> layers = every_layer(doc);
  for (size_t k = 0; k < layers.size(); ++k) {
    if (!progress.report(k, layers.size())) return false;
    translate_layer(*layers[k], dx, dy);
  }
  for (ManualGuide& g : doc.guides) g.pos += g.vertical ? dx : dy;
  return progress.report(1, 1);
}

void resize_canvas(App& app, uint32_t width, uint32_t height, uint8_t anchor_x, uint8_t anchor_y) {
  const uint32_t w = clamp_side(width), h = clamp_side(height);
  const Size2u old = app.document.size;
  if (w == old.width && h == old.height) return;
  if (refuse_command(app, CommandId::CanvasSize)) return;
  const std::string_view failure =
      tr("Impossible de changer la taille du canevas", "Couldn't change the canvas size");
  // The canvas composes the document at its new size right after.
  if (!ask_memory_budget(app, compose_working_set_bytes(app.document, Size2u{w, h}), failure)) {
    return;
  }
  // Signed before the product: shrinking would wrap an unsigned difference.
  const float dx = static_cast<float>(std::min<uint8_t>(anchor_x, 2)) *
                   static_cast<float>(int64_t{w} - int64_t{old.width}) * 0.5f;
  const float dy = static_cast<float>(std::min<uint8_t>(anchor_y, 2)) *
                   static_cast<float>(int64_t{h} - int64_t{old.height}) * 0.5f;
  // Copying the document may run out of memory too.
  run_guarding_memory(app, failure, [&] {
    start_long_job(
        app, {std::string(tr("Taille du canevas", "Canvas size")), out_of_memory_error(failure),
              [copy = app.document, w, h, dx, dy](ProgressSpan progress) mutable -> JobApply {
                if (!translate_document(copy, dx, dy, progress.part(0.0, 0.5))) return nullptr;
                copy.size = {w, h};
                // As for a resize: the frame that shows the page only
                // writes it into its texture.
                std::shared_ptr<CompositorCache> composed = compose_page_in_job(copy);
                if (progress.stopped()) return nullptr;
                progress.report(1, 1);
                return [prepared = prepare_snapshot(std::move(copy)),
                        composed = std::move(composed), w, h](App& app) mutable {
                  commit_prepared_snapshot(app, std::move(prepared),
                                       std::string(tr("Taille du canevas", "Canvas size")));
                  if (composed) adopt_composed_page(app, std::move(*composed));
                  app.set_status(labelled(tr("Canevas", "Canvas"), size_text(w, h)));
                };
              }});
  });
}

void flip_document(App& app, bool horizontal) {
  if (refuse_command(app, CommandId::FlipDocument)) return;
  const std::string label(horizontal ? tr("Retourner horizontalement", "Flip horizontal")
                                     : tr("Retourner verticalement", "Flip vertical"));
  // Copying the document may run out of memory too.
  run_guarding_memory(app, label, [&] {
    start_long_job(
        app,
        {label, out_of_memory_error(label),
         [copy = app.document, horizontal, label](ProgressSpan progress) mutable -> JobApply {
           const Size2u size = copy.size;
           const std::vector<Layer*> layers = every_layer(copy);
           for (size_t k = 0; k < layers.size(); ++k) {
             if (!progress.report(k, layers.size())) return nullptr;
             flip_layer(*layers[k], horizontal, size);
           }
           progress.report(1, 1);
           for (ManualGuide& g : copy.guides) {
             if (g.vertical == horizontal) {
               g.pos = static_cast<float>(horizontal ? size.width : size.height) - g.pos;
             }
           }
           return [prepared = prepare_snapshot(std::move(copy)), label](App& app) mutable {
             commit_prepared_snapshot(app, std::move(prepared), label);
             // The content turned over; the area selected over it is let go
             // with the elements that the snapshot edit deselects.
             app.pixel_selection_mask.reset();
             app.set_status(label);
           };
         }});
  });
}

void resize_image(App& app, uint32_t width, uint32_t height) {
  const uint32_t w = clamp_side(width), h = clamp_side(height);
  const Size2u old = app.document.size;
  if (w == old.width && h == old.height) return;
  if (refuse_command(app, CommandId::ResizeImage)) return;
  const std::string_view failure =
      tr("Impossible de redimensionner l'image", "Couldn't resize the image");
  if (!ask_memory_budget(app, compose_working_set_bytes(app.document, Size2u{w, h}), failure)) {
    return;
  }
  const float sx = static_cast<float>(w) / static_cast<float>(old.width);
  const float sy = static_cast<float>(h) / static_cast<float>(old.height);
  // Every size is checked before any pixel moves: the resize happens whole
  // or not at all.
  if (const Status fits = check_scaled_rasters(app.document, sx, sy); !fits.ok()) {
    app.set_error(fits.error());
    return;
  }
  // Copying the document may run out of memory too.
  run_guarding_memory(app, failure, [&] {
    start_long_job(
        app,
        {std::string(tr("Redimensionner l'image", "Resize image")), out_of_memory_error(failure),
         [copy = app.document, w, h, sx, sy](ProgressSpan progress) mutable -> JobApply {
           const std::vector<Layer*> layers = every_layer(copy);
           // The layers' share of the work; composing the page takes the rest.
           const double count = static_cast<double>(layers.size()) / 0.8;
           for (size_t k = 0; k < layers.size(); ++k) {
             scale_layer(*layers[k], sx, sy,
                         progress.part(static_cast<double>(k) / count,
                                       static_cast<double>(k + 1) / count));
             if (progress.stopped()) return nullptr;
           }
           for (ManualGuide& g : copy.guides) g.pos *= g.vertical ? sx : sy;
           copy.size = {w, h};
           // The page composed here rather than in the frame that first
           // shows it, which then only uploads it.
           std::shared_ptr<CompositorCache> composed = compose_page_in_job(copy);
           if (progress.stopped()) return nullptr;
           progress.report(1, 1);
           return [prepared = prepare_snapshot(std::move(copy)), composed = std::move(composed), w,
                   h](App& app) mutable {
             commit_prepared_snapshot(app, std::move(prepared),
                                  std::string(tr("Redimensionner l'image", "Resize image")));
             if (composed) adopt_composed_page(app, std::move(*composed));
             app.set_status(labelled(tr("Image redimensionnée", "Image resized"), size_text(w, h)));
           };
         }});
  });
}

}  // namespace morv
