/*
 * Turns changes already made in place to layer values, text looks and frame delays into history
 * edits. The state before a gesture waits in app.direct_changes beside the id of the widget that
 * owns it. Once another widget or none is held, the state after is read back from the document and
 * one edit is pushed if the two differ. The earlier state must therefore be noted before the
 * document is changed. Changes made in a single action skip the waiting and push their step
 * directly.
 */
#include "app/commands/direct_change_steps.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

bool has_id(const std::vector<std::pair<uint64_t, LayerValues>>& list, uint64_t id) {
  return std::any_of(list.begin(), list.end(), [id](const auto& e) { return e.first == id; });
}

// Whether the gesture is over, `held` being the widget held now: a gesture
// that began in this frame belongs to the widget held.
bool gesture_over(std::optional<uint32_t>& owner, uint32_t held) {
  // The first call adopts the held widget as owner. With 7 held, the owner becomes 7 and the
  // gesture goes on; a later call with 0 or 9 ends it. If nothing is held on the first call, as
  // after a quick click, the gesture ends at once. The owner stays set, so the caller must reset
  // it.
  if (!owner) owner = held;
  return held == 0 || held != *owner;
}

void commit_layer_values(App& app) {
  app.direct_changes.layer_values_widget.reset();
  // Emptied before anything is pushed, so the same gesture cannot be recorded twice.
  auto pending = std::exchange(app.direct_changes.layer_values, {});
  LayerProperties step;
  for (auto& [id, before] : pending) {
    const Layer* layer = app.document.find_layer(id);
    // The layer may have been deleted since the gesture began; its values are then dropped.
    if (!layer) continue;
    LayerValues after = LayerValues::of(*layer);
    // A drag may end where it began.
    if (after == before) continue;
    step.changes.push_back({id, std::move(before), std::move(after)});
  }
  if (!step.changes.empty()) app.history.push_edit(app.document, std::move(step));
}

// The pointer refers into `list` and holds only until that vector changes; null when no item has
// the id.
template <class T>
const T* find_by_id(const std::vector<T>& list, uint64_t id) {
  const auto it =
      std::find_if(list.begin(), list.end(), [id](const T& item) { return item.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Full equality, under the same name as the text overload so that take_changed works for both
// types.
bool same_look(const Stroke& a, const Stroke& b) { return a == b; }
// A text item's characters are not its look (restyles leave them alone).
bool same_look(const TextItem& a, const TextItem& b) {
  TextItem with_text = b;
  with_text.text = a.text;
  return a == with_text;
}

// Keeps the pairs whose element changed, with its look now as `after`.
template <class T>
void take_changed(const std::vector<T>& now, std::vector<T>& before, std::vector<T>& after) {
  // `kept` and `after` grow together, so the entries at one index in `before` and `after` describe
  // the same element. Elements deleted in the meantime drop out of both.
  std::vector<T> kept;
  after.clear();
  for (T& b : before) {
    const T* current = find_by_id(now, b.id);
    if (!current || same_look(*current, b)) continue;
    after.push_back(*current);
    kept.push_back(std::move(b));
  }
  before = std::move(kept);
}

}  // namespace

LayerPanelBefore layer_panel_before(const App& app) {
  LayerPanelBefore before{app.history.revision, layer_panel_signature(app.document), {}};
  before.values.reserve(app.document.layers.size());
  for (const Layer& layer : app.document.layers) before.values.push_back(LayerValues::of(layer));
  return before;
}

void record_layer_panel_changes(App& app, const LayerPanelBefore& before, uint32_t held_widget) {
  // A different revision means a step was recorded while the panel was drawn, so this frame's
  // differences are not collected. A gesture opened in an earlier frame can still end below.
  if (app.history.revision == before.revision) {
    const LayerPanelSignature now = layer_panel_signature(app.document);
    // The panel's widgets write into the layers as they are used; while a
    // job holds the document, what they wrote is put back, since the job's
    // result is made from the layers as they were.
    // Looked up by position first: a search of the whole list for each layer
    // costs a document of 20,000 layers seconds a frame. Only a frame that
    // moved rows sets up the search.
    std::optional<std::set<std::pair<uint64_t, uint64_t>>> moved;
    // Each signature entry pairs a layer id with a second number. If two layers swap rows, the
    // comparison by position fails, but both pairs are still found in the set, so neither counts
    // as changed. The set is built at most once per call.
    const auto unchanged = [&](size_t i) {
      if (i < now.size() && now[i] == before.signature[i]) return true;
      if (!moved) moved.emplace(now.begin(), now.end());
      return moved->contains(before.signature[i]);
    };
    bool refused = false;
    for (size_t i = 0; i < before.signature.size(); ++i) {
      const uint64_t id = before.signature[i].first;
      // A layer already in the gesture keeps its first values: one dragged from 100 to 80 to 50
      // over several frames is recorded as 100 to 50.
      if (unchanged(i) || has_id(app.direct_changes.layer_values, id)) continue;
      Layer* layer = app.document.find_layer(id);
      if (!layer) continue;
      // This row is of kind LayerList and does not move elements, so only a running job can refuse
      // here, whichever layer is active.
      if (command_refusal(app, CommandId::LayerPanelValues)) {
        before.values[i].put_on(*layer);
        refused = true;
        continue;
      }
      app.direct_changes.layer_values.emplace_back(id, before.values[i]);
    }
    // Asked again after the loop so that the reason is reported once, not once per layer.
    if (refused) refuse_command(app, CommandId::LayerPanelValues);
  }
  PendingDirectChanges& pending = app.direct_changes;
  if (pending.layer_values.empty()) return;
  if (gesture_over(pending.layer_values_widget, held_widget)) commit_layer_values(app);
}

bool change_layer_values(App& app, const std::vector<uint64_t>& layer_ids,
                         const std::function<void(LayerValues&)>& change) {
  LayerProperties step;
  for (uint64_t id : layer_ids) {
    const Layer* layer = app.document.find_layer(id);
    if (!layer) continue;
    LayerValues before = LayerValues::of(*layer);
    // `change` works on a copy and nothing here writes to the layer: the new values travel in the
    // step given to push_edit with the document.
    LayerValues after = before;
    change(after);
    if (after == before) continue;
    step.changes.push_back({id, std::move(before), std::move(after)});
  }
  if (step.changes.empty()) return false;
  app.history.push_edit(app.document, std::move(step));
  return true;
}

// Must run before the elements are changed, as it copies them whole. The `after` lists stay empty
// until record_restyle fills them.
RestyleElements restyle_step(const Layer& layer, const ElementSelection& selection,
                             RestyleKind kind) {
  RestyleElements step;
  step.kind = kind;
  step.layer_id = layer.id;
  for (const Stroke& s : layer.strokes) {
    if (selection.contains(s.id)) step.strokes_before.push_back(s);
  }
  for (const TextItem& t : layer.texts) {
    if (selection.contains(t.id)) step.texts_before.push_back(t);
  }
  return step;
}

bool record_restyle(App& app, RestyleElements step) {
  const Layer* layer = app.document.find_layer(step.layer_id);
  if (!layer) return false;
  take_changed(layer->strokes, step.strokes_before, step.strokes_after);
  take_changed(layer->texts, step.texts_before, step.texts_after);
  // take_changed has removed the unchanged elements by now, so two empty lists mean there is
  // nothing to undo.
  if (step.strokes_before.empty() && step.texts_before.empty()) return false;
  app.history.push_edit(app.document, std::move(step));
  app.stroke_mesh_cache.clear();
  return true;
}

void note_text_restyle(App& app, uint64_t layer_id, const TextItem& before) {
  std::optional<RestyleElements>& open = app.direct_changes.text_restyle;
  if (open && (open->layer_id != layer_id || open->texts_before.empty() ||
               open->texts_before.front().id != before.id)) {
    // Another item: the earlier one's gesture is over.
    finish_text_restyle(app, 0);
  }
  // `open` refers to the stored optional itself, so the finishing call above has emptied it when
  // the item differs. For the same item it is still filled, and `before` is ignored in favour of
  // the first look.
  if (!open) open = RestyleElements{RestyleKind::Style, layer_id, {}, {}, {before}, {}};
}

void finish_text_restyle(App& app, uint32_t held_widget) {
  PendingDirectChanges& pending = app.direct_changes;
  // With nothing pending, the test stops before gesture_over, which would otherwise make the held
  // widget the owner of a gesture that does not exist.
  if (!pending.text_restyle || !gesture_over(pending.text_restyle_widget, held_widget)) return;
  pending.text_restyle_widget.reset();
  record_restyle(app, *std::exchange(pending.text_restyle, std::nullopt));
}

void note_frame_delay(App& app, size_t index, uint32_t before_ms) {
  auto& open = app.direct_changes.frame_delay;
  // Passing 0 ends the earlier frame's gesture whichever widget owns it.
  if (open && open->first != index) finish_frame_delay(app, 0);
  if (!open) open = {index, before_ms};
}

void finish_frame_delay(App& app, uint32_t held_widget) {
  PendingDirectChanges& pending = app.direct_changes;
  if (!pending.frame_delay || !gesture_over(pending.frame_delay_widget, held_widget)) return;
  pending.frame_delay_widget.reset();
  const auto [index, before_ms] = *std::exchange(pending.frame_delay, std::nullopt);
  // Frames are remembered by position, so the list may have become shorter since the gesture
  // began.
  if (index >= app.document.frames.size()) return;
  const uint32_t after_ms = app.document.frames[index].delay_ms;
  // A delay dragged from 100 to 150 and back to 100 leaves no step.
  if (after_ms == before_ms) return;
  app.history.push_edit(app.document, ChangeFrameDelay{index, before_ms, after_ms});
}

// The 0 passed as the held widget closes the gesture whatever its owner; commit_layer_values makes
// no such test. Kinds with nothing pending add no step. When several are open, their steps enter
// the history in this order.
void commit_direct_changes(App& app) {
  commit_layer_values(app);
  finish_frame_delay(app, 0);
  finish_text_restyle(app, 0);
}

}  // namespace morv
