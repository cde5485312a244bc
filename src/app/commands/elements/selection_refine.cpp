/*
 * Refines the pixel selection mask by turning it into bytes at document size, running one of three
 * mask operations on them and building a new mask from the result. The operation also picks the
 * message, both when there is no mask and when the work is done.
 */
#include "app/commands/elements/selection_refine.hpp"

#include <cstdint>
#include <vector>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "model/raster.hpp"
#include "base/num.hpp"
#include "editing/mask_refine.hpp"

namespace morv {
namespace {

std::string_view nothing_to_refine(RefineKind kind) {
  switch (kind) {
    case RefineKind::Dilate:
      return tr("Aucune sélection par région (rectangle/ellipse/lasso) à dilater.",
                "No region selection (rectangle/ellipse/lasso) to dilate.");
    case RefineKind::Contract:
      return tr("Aucune sélection par région (rectangle/ellipse/lasso) à contracter.",
                "No region selection (rectangle/ellipse/lasso) to contract.");
    case RefineKind::Feather:
      // Leaves the switch for the shared return below, which also gives any unnamed value a
      // message.
      break;
  }
  return tr("Aucune sélection par région (rectangle/ellipse/lasso) à adoucir.",
            "No region selection (rectangle/ellipse/lasso) to feather.");
}

std::string_view refined(RefineKind kind) {
  switch (kind) {
    case RefineKind::Dilate:
      return tr("Sélection dilatée.", "Selection dilated.");
    case RefineKind::Contract:
      return tr("Sélection contractée.", "Selection contracted.");
    case RefineKind::Feather:
      break;
  }
  return tr("Contour de la sélection adouci.", "Selection edge feathered.");
}

}  // namespace

void refine_selection_mask(App& app, RefineKind kind, float radius) {
  if (!app.pixel_selection_mask) {
    app.set_status(nothing_to_refine(kind));
    return;
  }
  const int32_t r = round_to<int32_t>(radius);
  // The same width and height must serve the reading, the operation and the rebuilding, since the
  // byte vector carries no dimensions of its own.
  const uint32_t w = app.document.size.width;
  const uint32_t h = app.document.size.height;
  const std::vector<uint8_t> bytes = mask_to_bytes(*app.pixel_selection_mask, w, h);
  std::vector<uint8_t> out;
  switch (kind) {
    case RefineKind::Feather:
      out = feather_mask(w, h, r, bytes);
      break;
    case RefineKind::Dilate:
      out = dilate_mask(w, h, r, bytes);
      break;
    case RefineKind::Contract:
      out = contract_mask(w, h, r, bytes);
      break;
  }
  // Assigned only after the old mask has been read into `bytes`; the old mask is gone afterwards.
  app.pixel_selection_mask = mask_from_bytes(out, w, h);
  app.set_status(refined(kind));
}

}  // namespace morv
