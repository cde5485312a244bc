/*
 * Changes the active layer's content as undoable steps, checking with the command rules before
 * anything is altered. Clearing and aligning describe the change in an edit and hand it to the
 * history, while removing gradients alters the strokes directly and then records a step prepared
 * beforehand. Cut only chains the clipboard's copy and delete.
 */
#include "app/commands/elements/edit_commands.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "base/i18n.hpp"
#include "base/num.hpp"

namespace morv {

bool booleans_enabled(const App& app) {
  if (app.selection.size() != 2) return false;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return false;
  size_t filled = 0;
  for (const Stroke& s : layer->strokes) {
    // A selected text, or a stroke without fill, is not counted, so one filled shape plus a text
    // gives 1 and the answer is false.
    if (s.fill && app.selection.contains(s.id)) ++filled;
  }
  return filled == 2;
}

void clear_active_layer(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  // Tested before the refusal, so an empty layer stays silent even when locked.
  if (layer->strokes.empty() && layer->raster.empty()) return;
  if (refuse_command_on(app, CommandId::ClearLayer, layer)) return;
  // Tiles are shared, so keeping the raster for undo copies pointers only.
  app.history.push_edit(app.document, ClearLayer{layer->id, layer->raster, layer->strokes});
}

namespace {

// The offset that brings the union box [left, right] × [top, bottom] to the
// document's edge or centre; an axis whose box is not a number stays put.
Vec2 layer_offset(AlignMode mode, float left, float top, float right, float bottom, float w,
                  float h) {
  // Each mode sets one axis at most; the other keeps its starting value.
  Vec2 d;
  switch (mode) {
    case AlignMode::Left:
      d.x = -left;
      break;
    case AlignMode::HorizontalCentres:
      // For a document 800 wide and a box from 100 to 300, this is 400 − 200 = 200.
      d.x = w / 2.0f - (left + right) / 2.0f;
      break;
    case AlignMode::Right:
      d.x = w - right;
      break;
    case AlignMode::Top:
      d.y = -top;
      break;
    case AlignMode::VerticalCentres:
      d.y = h / 2.0f - (top + bottom) / 2.0f;
      break;
    case AlignMode::Bottom:
      d.y = h - bottom;
      break;
    case AlignMode::DistributeHorizontally:
    case AlignMode::DistributeVertically:
      break;
  }
  // A zeroed offset then counts as no move in align_layer_content, so no bad number reaches an
  // element's position.
  if (!std::isfinite(d.x)) d.x = 0.0f;
  if (!std::isfinite(d.y)) d.y = 0.0f;
  return d;
}

}  // namespace

void align_layer_content(App& app, AlignMode mode) {
  if (mode == AlignMode::DistributeHorizontally || mode == AlignMode::DistributeVertically) return;
  const std::vector<ElementBox> boxes = collect_element_boxes(app);
  const Layer* layer = active_layer_or_none(app.document);
  // Comes before the empty test, so a refused layer gets the refusal's message and not "Empty
  // layer."
  if (refuse_command_on(app, CommandId::AlignLayer, layer)) return;
  if (boxes.empty() || !layer) {
    app.set_status(tr("Calque vide.", "Empty layer."));
    return;
  }
  // nan_min and nan_max pass over coordinates that are not numbers.
  float left = boxes[0].min.x, top = boxes[0].min.y;
  float right = boxes[0].max.x, bottom = boxes[0].max.y;
  for (const ElementBox& b : boxes) {
    left = nan_min(left, b.min.x);
    top = nan_min(top, b.min.y);
    right = nan_max(right, b.max.x);
    bottom = nan_max(bottom, b.max.y);
  }
  const Vec2 d =
      layer_offset(mode, left, top, right, bottom, static_cast<float>(app.document.size.width),
                   static_cast<float>(app.document.size.height));
  if (std::fabs(d.x) < 0.001f && std::fabs(d.y) < 0.001f) return;
  std::vector<ElementDelta> deltas;
  // Every element takes the same offset, which keeps their arrangement relative to each other.
  for (const auto& [id, z] : layer->element_ids()) {
    deltas.push_back({id, d});
    // The mesh cached under this id belongs to the position the element is about to leave.
    app.stroke_mesh_cache.erase(id);
  }
  app.history.push_edit(app.document, AlignElements{layer->id, std::move(deltas)});
  app.set_status(tr("Calque aligné.", "Layer aligned."));
}

void cut_selection(App& app) {
  if (app.selection.empty() || refuse_command(app, CommandId::Cut)) return;
  // Copying must come first: deleting removes the elements and clears the selection that the copy
  // reads.
  copy_selection(app);
  delete_selection(app);
}

void remove_gradient_from_selection(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  if (!layer || layer->strokes.empty() || app.selection.empty()) return;
  if (refuse_command_on(app, CommandId::RemoveGradient, layer)) return;
  size_t count = 0;
  // Taken before the loop, while the strokes still hold the gradients that undo has to bring back.
  RestyleElements step = restyle_step(*layer, app.selection, RestyleKind::Gradient);
  for (Stroke& s : layer->strokes) {
    if (!s.gradient || !app.selection.contains(s.id)) continue;
    s.gradient.reset();
    ++count;
  }
  // No selected stroke had a gradient, so nothing was altered and the prepared step is dropped
  // unrecorded.
  if (count == 0) return;
  record_restyle(app, std::move(step));
  app.set_status(std::string(tr("Dégradé retiré de", "Gradient removed from")) + " " +
                 std::to_string(count) + " " + std::string(tr("forme(s).", "shape(s).")));
}

}  // namespace morv
