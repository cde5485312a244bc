/*
 * Supplies blend mode names, ready-made layer styles and lookups over the layers of a document.
 * The lookups return pointers into the layers vector, or null when nothing matches, so callers
 * must test the result and drop it once layers are added, removed or reordered.
 */
#include "model/document.hpp"

#include <array>

#include "base/i18n.hpp"

namespace morv {
namespace {

struct NamePair {
  std::string_view fr;
  std::string_view en;
};

// Rows follow the declaration order of BlendMode: Overlay is 3 and takes the fourth row.
constexpr std::array<NamePair, kBlendModeCount> kBlendNames{{
    {"Normal", "Normal"},
    {"Produit", "Multiply"},
    {"Écran", "Screen"},
    {"Incrustation", "Overlay"},
    {"Obscurcir", "Darken"},
    {"Éclaircir", "Lighten"},
    {"Lumière tamisée", "Soft light"},
    {"Lumière crue", "Hard light"},
    {"Différence", "Difference"},
    {"Exclusion", "Exclusion"},
    {"Densité couleur \u2212", "Color dodge"},
    {"Densité couleur +", "Color burn"},
}};

}  // namespace

std::string_view blend_mode_display_name(BlendMode mode) {
  // The modulo sends values outside the enum back into the table, so 12 reads as Normal.
  const auto& pair = kBlendNames[static_cast<size_t>(mode) % kBlendModeCount];
  return tr(pair.fr, pair.en);
}

LayerStyle LayerStyle::default_drop_shadow() {
  return DropShadow{{0, 0, 0, 160}, {4.0f, 4.0f}, 4.0f};
}
// Stroke here is the layer effect from layer_style_kind, not the drawn element of the same name.
LayerStyle LayerStyle::default_stroke() { return Stroke{{255, 255, 255, 255}, 3.0f}; }
LayerStyle LayerStyle::default_outer_glow() { return Glow{{255, 220, 100, 200}, 8.0f, false}; }
LayerStyle LayerStyle::default_inner_glow() { return Glow{{255, 255, 255, 200}, 8.0f, true}; }

// Sets only these two; the rest comes from the member initialisers.
Layer::Layer(std::string name_, uint64_t id_) : id(id_), name(std::move(name_)) {}

// The result is grouped by list, not sorted by z; draw_order gives the painting order.
std::vector<std::pair<uint64_t, double>> Layer::element_ids() const {
  std::vector<std::pair<uint64_t, double>> out;
  out.reserve(strokes.size() + images.size() + texts.size());
  for (const auto& s : strokes) out.emplace_back(s.id, s.z);
  for (const auto& i : images) out.emplace_back(i.id, i.z);
  for (const auto& t : texts) out.emplace_back(t.id, t.z);
  return out;
}

Layer* Document::find_layer(uint64_t layer_id) {
  for (auto& layer : layers) {
    if (layer.id == layer_id) return &layer;
  }
  return nullptr;
}

const Layer* Document::find_layer(uint64_t layer_id) const {
  for (const auto& layer : layers) {
    if (layer.id == layer_id) return &layer;
  }
  return nullptr;
}

Layer* active_layer_or_none(Document& document) {
  // The index is compared before use; with no layers, 0 < 0 is false and the result is null.
  return document.active_layer < document.layers.size() ? &document.layers[document.active_layer]
                                                        : nullptr;
}

const Layer* active_layer_or_none(const Document& document) {
  return document.active_layer < document.layers.size() ? &document.layers[document.active_layer]
                                                        : nullptr;
}

}  // namespace morv
