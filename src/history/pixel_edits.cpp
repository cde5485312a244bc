/*
 * Swaps whole tiles of one layer's raster or mask, and names the edit after the tool that made it.
 * apply and revert take the same walk over the changes and differ only in which side of each
 * change they put in place. When the layer id is not found, both leave the document as it is.
 */
#include "history/pixel_edits.hpp"

#include <array>

#include "base/i18n.hpp"

namespace morv {
namespace {

struct LabelPair {
  std::string_view fr;
  std::string_view en;
};

// "Densité -" and "Densité +" are written with ASCII signs, unlike the blend
// mode names.
constexpr std::array<LabelPair, kPaintKindCount> kPaintLabels{{
    {"Pinceau pixel", "Pixel brush"},
    {"Gomme pixel", "Pixel eraser"},
    {"Pot de peinture", "Paint bucket"},
    {"Tampon de clonage", "Clone stamp"},
    {"Correcteur", "Healing brush"},
    {"Détourage", "Cutout"},
    {"Densité -", "Dodge"},
    {"Densité +", "Burn"},
    {"Éponge (saturer)", "Sponge (saturate)"},
    {"Éponge (désaturer)", "Sponge (desaturate)"},
    {"Flou localisé", "Local blur"},
    {"Netteté localisée", "Local sharpen"},
    {"Estompe", "Smudge"},
}};

void write_tiles(Document& doc, const PaintTiles& edit, bool after) {
  Layer* layer = doc.find_layer(edit.layer_id);
  if (!layer) return;
  Raster* target = &layer->raster;
  if (edit.target == PaintTarget::Mask) {
    if (!layer->mask) layer->mask.emplace();
    target = &*layer->mask;
  }
  for (const auto& change : edit.changes) {
    // put_tile shares the tile; the raster clones it before its next write.
    target->put_tile(change.key, after ? change.after : change.before);
  }
}

}  // namespace

std::string_view paint_kind_label(PaintKind kind) {
  // The enum value is the table index, so both must keep the same order. The modulo holds it in
  // range: 13 would read entry 0, the pixel brush.
  const auto& pair = kPaintLabels[static_cast<size_t>(kind) % kPaintKindCount];
  return tr(pair.fr, pair.en);
}

void PaintTiles::apply(Document& doc) const { write_tiles(doc, *this, true); }
void PaintTiles::revert(Document& doc) const { write_tiles(doc, *this, false); }
std::string_view PaintTiles::label() const { return paint_kind_label(kind); }

}  // namespace morv
