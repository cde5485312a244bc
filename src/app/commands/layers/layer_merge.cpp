// merge_effect_layers: the effect of an adjustment or fill layer baked into
// the layer below, kept only when the page looks the same afterwards.
#include "app/commands/layers/layer_merge.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "history/history.hpp"
#include "render/compositor.hpp"
#include "render/unpremultiply.hpp"

namespace morv {
namespace {

// Baking an effect into straight pixels and composing them again rounds
// each channel once more than applying it at composition does.
constexpr int kRoundingTolerance = 2;

// Composes a whole document with a text context and cache of its own, so the job shares neither
// with the app. An empty result is handed on, and merge_effect_layers then stops without layers or
// refusal.
std::optional<CompositeImage> composed(const Document& document) {
  JobDocumentText text(document);
  CompositorCache fresh;
  return compose_document(fresh, text.context(), document, std::nullopt, std::nullopt);
}

// Compares channel by channel, so one channel of one pixel beyond the tolerance is enough to fail.
// The size check comes first because `pb` is read at the indices of `pa`.
bool looks_the_same(const CompositeImage& a, const CompositeImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const auto& pa = a.image->pixels;
  const auto& pb = b.image->pixels;
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i] == pb[i]) continue;
    for (int shift = 0; shift < 32; shift += 8) {
      // Each turn takes one byte of the packed pixel: 128 against 130 passes, 128 against 131 does
      // not.
      const int ca = static_cast<int>((pa[i] >> shift) & 0xffu);
      const int cb = static_cast<int>((pb[i] >> shift) & 0xffu);
      if (std::abs(ca - cb) > kRoundingTolerance) return false;
    }
  }
  return true;
}

// The lower layer's content on its own, as the effect sees it before the
// layer's own settings apply, with the effect layer over it.
Document content_under_effect(const Document& document, const Layer& lower, const Layer& upper) {
  Document solo;
  solo.size = document.size;
  Layer content = lower;
  // These settings stay on the merged layer and apply when it is composed again. Left in here they
  // would count twice: an opacity of 0.5 would be baked in and then applied once more, giving
  // 0.25.
  content.visible = true;
  content.opacity = 1.0f;
  content.blend = BlendMode::Normal;
  content.clip = false;
  content.mask.reset();
  content.styles.clear();
  // The list runs from bottom to top, so the effect layer comes second to act on the content.
  solo.layers = {std::move(content), upper};
  return solo;
}

std::string refusal_text() {
  return std::string(tr("Impossible de fusionner : l'effet de ce calque change aussi les calques "
                        "plus bas ; Aplatir garde l'aspect.",
                        "Can't merge: this layer's effect also changes the layers further down; "
                        "Flatten keeps the look."));
}

}  // namespace

bool is_effect_layer(const Layer& layer) { return layer.adjustment || layer.fill; }

std::optional<std::string> content_merge_refusal(const Layer& upper) {
  const bool has_elements = !upper.strokes.empty() || !upper.texts.empty() || !upper.images.empty();
  const bool settings_apply = upper.opacity < 1.0f || upper.blend != BlendMode::Normal ||
                              upper.mask.has_value() || !upper.styles.empty();
  // Both conditions are needed: a layer holding only pixels gets no refusal here, nor do elements
  // under neutral settings.
  if (!has_elements || !settings_apply) return std::nullopt;
  return std::string(tr("Impossible de fusionner : les éléments de ce calque perdraient son "
                        "opacité, son mode ou son masque ; Aplatir garde l'aspect.",
                        "Can't merge: this layer's elements would lose its opacity, blending or "
                        "mask; Flatten keeps the look."));
}

// `upper_index` must be at least 1 and inside the list, as both it and the index below are read
// unchecked. The effect is baked first, then the document is composed as it was and as it would
// become, and the new list is handed out only if the two pictures match. A cancelled run and a
// failed composition both return an empty result, which the caller tells apart by the progress.
EffectMerge merge_effect_layers(const Document& document, size_t upper_index,
                                ProgressSpan progress) {
  EffectMerge out;
  const Layer& upper = document.layers[upper_index];
  const Layer& lower = document.layers[upper_index - 1];
  const std::optional<CompositeImage> baked = composed(content_under_effect(document, lower, upper));
  if (!progress.report(1, 3) || !baked) return out;
  // Starting from a copy of the lower layer keeps its own settings. Its elements are cleared
  // because the baked pixels already show them, and they would otherwise be drawn a second time on
  // top.
  Layer merged = lower;
  merged.strokes.clear();
  merged.texts.clear();
  merged.images.clear();
  merged.raster =
      Raster::from_rgba(0, 0, baked->width, baked->height, unpremultiply_exact(*baked->image));
  std::vector<Layer> after = document.layers;
  // Replacing before erasing keeps the indices valid. With four layers and `upper_index` 2, slot 1
  // takes the merged layer, slot 2 goes, and the former slot 3 becomes slot 2.
  after[upper_index - 1] = std::move(merged);
  after.erase(after.begin() + static_cast<std::ptrdiff_t>(upper_index));
  Document merged_document = document;
  // Copied, not moved: `after` is still needed as the result once the pictures have been compared.
  merged_document.layers = after;
  const std::optional<CompositeImage> before_look = composed(document);
  if (!progress.report(2, 3) || !before_look) return out;
  const std::optional<CompositeImage> after_look = composed(merged_document);
  if (!progress.report(3, 3) || !after_look) return out;
  if (looks_the_same(*before_look, *after_look)) {
    out.layers = std::move(after);
  } else {
    out.refusal = refusal_text();
  }
  return out;
}

void install_merged_layers(App& app, size_t upper_index, std::vector<Layer> before,
                           std::vector<Layer> after) {
  // The selection may refer to elements that the merge turned into pixels, so it is emptied before
  // the layers are replaced.
  app.selection.clear();
  app.history.push_edit(app.document, ReplaceLayers{upper_index, upper_index - 1,
                                                    std::move(before), std::move(after)});
  app.stroke_mesh_cache.clear();
  app.set_status(tr("Calque fusionné vers le bas.", "Layer merged down."));
}

void merge_effect_layer_down(App& app, size_t upper_index) {
  const std::string_view failure = tr("Impossible de fusionner", "Can't merge");
  const Document& doc = app.document;
  // Three compositions one after the other, each with its picture kept.
  if (!ask_memory_budget(app,
                         budget_add(compose_working_set_bytes(doc),
                                    budget_mul(rgba_bytes(doc.size.width, doc.size.height), 3)),
                         failure)) {
    return;
  }
  // The job's lambda copies the whole document, so its creation has to happen inside the memory
  // guard.
  run_guarding_memory(app, failure, [&] {
    start_long_job(
        app,
        {std::string(tr("Fusionner vers le bas", "Merge down")), out_of_memory_error(failure),
         [upper_index, copy = app.document](ProgressSpan progress) -> JobApply {
           EffectMerge merge = merge_effect_layers(copy, upper_index, progress);
           // Tested before the layers: a cancelled merge has none either and would otherwise be
           // reported as a document that is too large.
           if (progress.stopped()) return nullptr;
           if (!merge.layers) {
             // A refusal is present only when the pictures differed; without one, a composition
             // gave no picture.
             return [refusal = merge.refusal.value_or(
                         std::string(tr("Impossible de fusionner : document trop grand.",
                                        "Can't merge: the document is too large.")))](App& app) {
               app.set_error(refusal);
             };
           }
           // `before` comes from the job's own copy, the same state that `after` and `upper_index`
           // were worked out from. The lambda is mutable so that both lists can be moved into the
           // edit.
           return [upper_index, before = copy.layers,
                   after = std::move(*merge.layers)](App& app) mutable {
             install_merged_layers(app, upper_index, std::move(before), std::move(after));
           };
         }});
  });
}

}  // namespace morv
