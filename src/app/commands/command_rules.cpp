// The table of command rules and the one decision every command asks.
#include "app/commands/command_rules.hpp"

#include <array>

#include "app/app.hpp"
#include "app/commands/layers/layer_lock.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using C = CommandChanges;
using I = CommandId;

// A row's position must equal the numeric value of its id, because command_rule indexes straight
// into this table. The optional last field is `moves`; rows that leave it out are not refused by a
// position lock.
constexpr std::array kRules{
    CommandRule{I::Undo, "Undo", C::WholeDocument},
    CommandRule{I::Redo, "Redo", C::WholeDocument},
    CommandRule{I::ReplaceDocument, "Replace document", C::WholeDocument},
    CommandRule{I::AnimationFrames, "Animation frames", C::WholeDocument},
    CommandRule{I::ResizeImage, "Resize image", C::ImageGeometry},
    CommandRule{I::CanvasSize, "Canvas size", C::ImageGeometry},
    CommandRule{I::FlipDocument, "Flip", C::ImageGeometry},
    CommandRule{I::ExportPng, "Export PNG", C::WritesOut},
    CommandRule{I::ExportSvg, "Export SVG", C::WritesOut},
    CommandRule{I::ExportPdf, "Export PDF", C::WritesOut},
    CommandRule{I::ExportAnimation, "Export animation", C::WritesOut},
    CommandRule{I::ExportSizes, "Export sizes", C::WritesOut},
    CommandRule{I::Print, "Print", C::WritesOut},
    CommandRule{I::AddLayer, "Add layer", C::LayerList},
    CommandRule{I::DuplicateLayer, "Duplicate layer", C::LayerList},
    CommandRule{I::DeleteLayer, "Delete layer", C::LayerContent},
    CommandRule{I::MergeDown, "Merge down", C::SeveralLayers},
    CommandRule{I::Flatten, "Flatten", C::SeveralLayers},
    CommandRule{I::DistributeLayers, "Distribute layers", C::SeveralLayers},
    CommandRule{I::AddLayerMask, "Add mask", C::LayerContent},
    CommandRule{I::RemoveLayerMask, "Remove mask", C::LayerContent},
    CommandRule{I::LayerPanelValues, "Layer panel values", C::LayerList},
    CommandRule{I::GroupLayers, "Group layers", C::LayerList},
    CommandRule{I::LayerOrder, "Layer order", C::LayerList},
    CommandRule{I::MergeInto, "Merge down into", C::LayerAdditions},
    CommandRule{I::ClearLayer, "Clear layer", C::LayerContent},
    CommandRule{I::AlignLayer, "Align layer", C::LayerContent, true},
    CommandRule{I::Paste, "Paste", C::LayerAdditions},
    CommandRule{I::Duplicate, "Duplicate", C::LayerAdditions},
    CommandRule{I::Cut, "Cut", C::LayerContent},
    CommandRule{I::Delete, "Delete", C::LayerContent},
    CommandRule{I::MoveSelection, "Move selection", C::LayerContent, true},
    CommandRule{I::Reorder, "Reorder", C::LayerContent},
    CommandRule{I::AlignElements, "Align elements", C::LayerContent, true},
    CommandRule{I::ShapeBoolean, "Booleans", C::LayerAdditions},
    CommandRule{I::PasteStyle, "Paste style", C::LayerContent},
    CommandRule{I::StylePreset, "Style preset", C::LayerContent},
    CommandRule{I::RestyleText, "Text restyle", C::LayerContent},
    CommandRule{I::ApplyGradient, "Gradient", C::LayerContent},
    CommandRule{I::RemoveGradient, "Remove gradient", C::LayerContent},
    CommandRule{I::MergeToImage, "Merge selection to image", C::LayerAdditions},
    CommandRule{I::MoveToNewLayer, "Move selection to new layer", C::LayerContent},
    CommandRule{I::ArrangeSideBySide, "Arrange side by side", C::LayerContent, true},
    CommandRule{I::CommitPenPath, "Pen path", C::LayerAdditions},
    CommandRule{I::LibraryElement, "Element library", C::LayerAdditions},
    CommandRule{I::ImportImage, "Import image", C::LayerAdditions},
    CommandRule{I::PlaceImage, "Place image", C::LayerAdditions},
    CommandRule{I::Filter, "Filter", C::LayerContent},
    CommandRule{I::ApplyLut, "LUT", C::LayerContent},
    CommandRule{I::Perspective, "Perspective", C::LayerContent},
    CommandRule{I::Upscale, "Upscale", C::LayerContent},
    CommandRule{I::CropImage, "Crop image", C::LayerContent},
    CommandRule{I::RetouchImage, "Retouch", C::LayerContent},
    CommandRule{I::Guides, "Guides", C::DocumentAids},
    CommandRule{I::NamedSelections, "Named selections", C::DocumentAids},
    CommandRule{I::CanvasEdit, "Canvas edit", C::LayerContent},
    CommandRule{I::CanvasDraw, "Canvas drawing", C::LayerAdditions},
};

// Runs at compile time. The loop finds a swapped row or one missing in the middle, since every
// later row then sits one place too early. Rows missing at the end leave the loop content, so the
// size is compared as well. That comparison takes CanvasDraw as the last enumerator: an id added
// after it must take its place here.
constexpr bool rows_in_id_order() {
  for (size_t i = 0; i < kRules.size(); ++i) {
    if (static_cast<size_t>(kRules[i].id) != i) return false;
  }
  return kRules.size() == static_cast<size_t>(CommandId::CanvasDraw) + 1;
}
static_assert(rows_in_id_order(), "one row per CommandId, in the enum's order");

// The kinds that touch what a layer holds. A locked layer can therefore still be duplicated
// (LayerList) but not deleted, because DeleteLayer is filed under LayerContent.
bool lock_refuses(CommandChanges changes) {
  return changes == C::LayerContent || changes == C::LayerAdditions || changes == C::SeveralLayers;
}

}  // namespace

std::span<const CommandRule> command_rules() { return kRules; }

// There is no range check: the static_assert covers every named id, but a value cast from an
// arbitrary number would read past the table.
const CommandRule& command_rule(CommandId id) { return kRules[static_cast<size_t>(id)]; }

// The first check that refuses supplies the text, so a locked adjustment layer asked to take a
// paste reports the lock, not the adjustment. An engaged result means refusal even when its string
// is empty; callers must test the optional, not the text.
std::optional<std::string> command_refusal(const App& app, CommandId id, const Layer* layer) {
  // A running long command holds the whole document, whichever layer it is.
  if (std::optional<std::string> wait = long_job_wait_text(app)) return wait;
  const CommandChanges changes = command_rule(id).changes;
  // Comes after the job check, so a running job refuses commands even when there is no layer.
  if (!layer) return std::nullopt;
  if (lock_refuses(changes) && layer_refuses_changes(*layer)) {
    return std::string(tr("Calque verrouillé : déverrouille-le pour le modifier.",
                          "Layer locked: unlock it to edit."));
  }
  // Only additions stop here. LayerContent rows such as AddLayerMask and CanvasEdit go through,
  // which is what lets a mask on an adjustment layer be edited.
  if (changes == C::LayerAdditions && (layer->adjustment || layer->fill)) {
    return std::string(tr("Calque de réglage : peins son masque ou choisis un autre calque.",
                          "Adjustment layer: paint its mask or pick another layer."));
  }
  // Depends on the row's flag, not its kind: Cut and MoveSelection are both LayerContent, but only
  // MoveSelection is refused by a position lock.
  if (command_rule(id).moves && layer->lock_position) {
    return std::string(tr("Position verrouillée : déverrouille le calque pour le déplacer.",
                          "Position locked: unlock the layer to move it."));
  }
  return std::nullopt;
}

std::optional<std::string> command_refusal(const App& app, CommandId id) {
  return command_refusal(app, id, active_layer_or_none(app.document));
}

// Takes the layer explicitly for commands whose target is not the active layer; asking
// refuse_command there would consult the wrong layer's locks.
bool refuse_command_on(App& app, CommandId id, const Layer* layer) {
  std::optional<std::string> refusal = command_refusal(app, id, layer);
  if (!refusal) return false;
  // An empty reason still returns true below: the command stops, and only the status line is left
  // alone.
  if (!refusal->empty()) app.set_status(std::move(*refusal));
  return true;
}

bool refuse_command(App& app, CommandId id) {
  return refuse_command_on(app, id, active_layer_or_none(app.document));
}

// Looks at the mode and the tool only; it does not tell whether the active layer has a mask.
bool brush_paints_mask(const App& app) {
  return app.mask_edit_mode && (app.tool == Tool::Brush || app.tool == Tool::Eraser);
}

// Both possible answers wait for a job and are refused by a layer's content lock; they differ only
// on adjustment and fill layers, which refuse CanvasDraw and accept CanvasEdit. Neither row sets
// `moves`, so a position lock is not consulted through this choice.
CommandId canvas_command(const App& app) {
  switch (app.tool) {
    case Tool::PixelBrush:
    case Tool::PixelEraser:
    case Tool::Airbrush:
    case Tool::Brush:
      // Painting the mask being edited changes what an adjustment layer
      // shows; anything else these tools make, it would hide.
      return app.mask_edit_mode ? I::CanvasEdit : I::CanvasDraw;
    // Unlike the Brush, the Eraser needs no look at the mask mode: erasing elements and painting
    // the mask both come under CanvasEdit.
    case Tool::Eraser:
    case Tool::Select:
    case Tool::Hand:
    case Tool::Cutout:
    case Tool::Eyedropper:
    case Tool::Measure:
    case Tool::Gradient:
      return I::CanvasEdit;
    // A tool not listed above counts as drawing, and adjustment layers refuse it. One that only
    // moves, erases or restyles needs its own case.
    default:
      // Every other tool draws elements (shapes, text, the Pen) or paints
      // the layer's pixels (the bucket, the retouch brushes).
      return I::CanvasDraw;
  }
}

}  // namespace morv
