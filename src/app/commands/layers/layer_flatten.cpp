// flatten_layers: one layer that looks like the document. The visible
// layers' elements stay vectors when merging them over the merged pixels
// paints the same picture; otherwise the picture itself becomes the pixels.
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "model/draw_order.hpp"
#include "render/compositor.hpp"
#include "render/unpremultiply.hpp"
#include "editing/brush.hpp"

namespace morv {
namespace {

bool has_elements(const Layer& layer) {
  return !layer.strokes.empty() || !layer.texts.empty() || !layer.images.empty();
}

// Effects that only the compositor renders.
bool has_layer_effects(const Layer& layer) {
  return layer.blend != BlendMode::Normal || layer.clip || layer.fill || layer.adjustment ||
         !layer.styles.empty();
}

const Layer* layer_with_unreadable_pixels(const Document& document) {
  for (const Layer& layer : document.layers) {
    if (!layer.undecoded_raster_png.empty() || !layer.undecoded_mask_png.empty()) return &layer;
  }
  return nullptr;
}

Layer flattened_layer() { return Layer(std::string(tr("Calque", "Layer")) + " 1", 1); }

// The visible layers' pixels composited bottom to top, then their elements
// in painting order with z renumbered 0, 1, 2…, so that no element moves
// past another; `next_z` is the z after the last. Reports its layers;
// nothing once cancelled.
std::optional<Layer> merged_layer(const std::vector<Layer>& layers, double& next_z,
                                  ProgressSpan progress) {
  Layer out = flattened_layer();
  double z = 0.0;
  for (size_t k = 0; k < layers.size(); ++k) {
    if (!progress.report(k, layers.size())) return std::nullopt;
    const Layer& layer = layers[k];
    if (!layer.visible) continue;
    if (!layer.raster.empty()) {
      composite_over(out.raster, layer.raster, std::clamp(layer.opacity, 0.0f, 1.0f),
                     layer.mask ? &*layer.mask : nullptr,
                     progress.part(static_cast<double>(k) / static_cast<double>(layers.size()),
                                   static_cast<double>(k + 1) / static_cast<double>(layers.size())));
    }
    for (const DrawOrderEntry& e : layer.draw_order()) {
      switch (e.kind) {
        case ElementKind::Stroke:
          out.strokes.push_back(layer.strokes[e.index]);
          out.strokes.back().z = z;
          break;
        case ElementKind::Image:
          out.images.push_back(layer.images[e.index]);
          out.images.back().z = z;
          break;
        case ElementKind::Text:
          out.texts.push_back(layer.texts[e.index]);
          out.texts.back().z = z;
          break;
      }
      z += 1.0;
    }
  }
  next_z = z;
  progress.report(1, 1);
  return out;
}

// The picture of the visible layers, as straight pixels from (0, 0).
std::optional<Layer> picture_layer(const Document& document) {
  JobDocumentText text(document);
  CompositorCache fresh;
  const std::optional<CompositeImage> composite =
      compose_document(fresh, text.context(), document, std::nullopt, std::nullopt);
  if (!composite) return std::nullopt;
  Layer out = flattened_layer();
  out.raster = Raster::from_rgba(0, 0, composite->width, composite->height,
                                 unpremultiply_exact(*composite->image));
  return out;
}

}  // namespace

FlattenPath flatten_path(const Document& document) {
  bool elements_below = false;
  for (const Layer& layer : document.layers) {
    if (!layer.visible) continue;
    if (has_layer_effects(layer)) return FlattenPath::Picture;
    // Merged pixels lie under every element.
    if (!layer.raster.empty() && elements_below) return FlattenPath::Picture;
    if (has_elements(layer)) {
      if (layer.opacity < 0.999f || layer.mask) return FlattenPath::Picture;
      elements_below = true;
    }
  }
  return FlattenPath::Merge;
}

void flatten_layers(App& app) {
  const std::string_view failure = tr("Impossible d'aplatir", "Can't flatten");
  Document& doc = app.document;
  if (doc.layers.size() < 2) return;
  // Every layer becomes part of the one that replaces them.
  for (const Layer& layer : doc.layers) {
    if (refuse_command_on(app, CommandId::Flatten, &layer)) return;
  }
  if (const Layer* losing = layer_with_unreadable_pixels(doc)) {
    app.set_error(std::string(tr("Impossible d'aplatir : pixels illisibles dans « ",
                                 "Can't flatten: unreadable pixels in « ")) +
                  losing->name + " »");
    return;
  }
  const bool merge = flatten_path(doc) == FlattenPath::Merge;
  // The picture path composes afresh, then copies the picture into a raster.
  if (!merge &&
      !ask_memory_budget(app,
                         budget_add(compose_working_set_bytes(doc),
                                    budget_mul(rgba_bytes(doc.size.width, doc.size.height), 2)),
                         failure)) {
    return;
  }
  // Copying the document may run out of memory too.
  run_guarding_memory(app, failure, [&] {
    start_long_job(
        app,
        {std::string(tr("Aplatir", "Flatten")), out_of_memory_error(failure),
         [merge, copy = doc](ProgressSpan progress) -> JobApply {
           double next_z = 0.0;
           std::optional<Layer> flat;
           if (merge) {
             flat = merged_layer(copy.layers, next_z, progress);
           } else {
             // The composition is the work; it reports nothing until done.
             flat = picture_layer(copy);
             progress.report(1, 1);
           }
           if (progress.stopped()) return nullptr;
           if (!flat) {
             return [](App& app) {
               app.set_error(tr("Impossible d'aplatir : document trop grand.",
                                "Can't flatten: the document is too large."));
             };
           }
           return [merge, next_z, flat = std::move(*flat)](App& app) mutable {
             Document& doc = app.document;
             if (merge) doc.next_z = std::max(doc.next_z, next_z);
             app.selection.clear();
             std::vector<Layer> before = doc.layers;
             std::vector<Layer> after;
             after.push_back(std::move(flat));
             app.history.push_edit(
                 doc, ReplaceLayers{doc.active_layer, 0, std::move(before), std::move(after)});
             app.stroke_mesh_cache.clear();
             app.set_status(tr("Calques aplatis.", "Layers flattened."));
           };
         }});
  });
}

}  // namespace morv
