/*
 * Carries out layer commands on the app's document. Adding, moving and deleting each hand a
 * ready-made edit to the history, while distributing changes a copy of the document and commits
 * that as a snapshot. Where a command can be refused, the check comes before any change, so a
 * refusal leaves the layers as they were. Distributing measures the picked layers through a
 * resumable walk, then orders them by centre and shifts the inner ones.
 */
#include "app/commands/layers/layer_commands.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/adjustment_controls.hpp"
#include "app/jobs/long_job.hpp"
#include "base/labelled.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"
#include "render/canvas_draw.hpp"
#include "editing/element_transforms.hpp"

namespace morv {
namespace {

// A layer of the Layer menu: named "<first> : <second>", above the active
// layer, made active (InsertLayer does that); false, changing nothing, while
// a job holds the document.
bool insert_new_layer(App& app, Layer layer) {
  if (refuse_command(app, CommandId::AddLayer)) return false;
  Document& doc = app.document;
  // Taken after the refusal check, so a refused command uses up no id.
  layer.id = doc.next_layer_id++;
  // One past the active index puts the layer just above it: active 2 inserts at 3. An empty list
  // has no active layer to count from, hence 0.
  const size_t index = doc.layers.empty() ? 0 : static_cast<size_t>(doc.active_layer) + 1;
  app.history.push_edit(doc, InsertLayer{index, std::move(layer)});
  return true;
}

std::string quoted_report(std::string_view start, std::string_view name, std::string_view end) {
  std::string text(start);
  text += " « ";
  text += name;
  text += " » ";
  text += end;
  return text;
}

// The inverted extremes let the first add set both corners without a special case. Until then min
// and max are meaningless, so test `empty` before reading them.
struct Box {
  Vec2 min{1e30f, 1e30f};
  Vec2 max{-1e30f, -1e30f};
  bool empty = true;
  void add(float x0, float y0, float x1, float y1) {
    min = {std::min(min.x, x0), std::min(min.y, y0)};
    max = {std::max(max.x, x1), std::max(max.y, y1)};
    empty = false;
  }
};

Box element_box(const Layer& layer) {
  Box box;
  for (const Stroke& s : layer.strokes) {
    for (const StrokePoint& p : s.points) {
      // The width is spread evenly about the point: width 4 at x 10 covers 8 to 12.
      const float h = p.width * 0.5f;
      box.add(p.pos.x - h, p.pos.y - h, p.pos.x + h, p.pos.y + h);
    }
  }
  for (const TextItem& t : layer.texts) {
    const TextBox b = text_item_size(t);
    box.add(b.x0, b.y0, b.x1, b.y1);
  }
  for (const ImageItem& i : layer.images) {
    // A negative size would put `end` before `pos`, so the corners are put in order before they
    // are added.
    const Vec2 end = i.pos + i.size;
    box.add(std::min(i.pos.x, end.x), std::min(i.pos.y, end.y), std::max(i.pos.x, end.x),
            std::max(i.pos.y, end.y));
  }
  return box;
}

// Shifts strokes, texts and images only; pixels held by the layer stay where they are.
void move_layer_elements(Layer& layer, Vec2 offset) {
  for (Stroke& s : layer.strokes) map_stroke_geometry(s, [&](Vec2 p) { return p + offset; });
  for (TextItem& t : layer.texts) t.pos = t.pos + offset;
  for (ImageItem& i : layer.images) i.pos = i.pos + offset;
}

}  // namespace

void add_fill_layer(App& app, LayerFill fill) {
  // Copied into a string before `fill` is moved away, because the status needs it again after the
  // insertion.
  const std::string kind(fill_kind_label(fill).get());
  Layer layer(labelled(tr("Remplissage", "Fill"), kind), 0);
  layer.fill = std::move(fill);
  if (!insert_new_layer(app, std::move(layer))) return;
  app.set_status(
      quoted_report(tr("Calque de remplissage", "Fill layer"), kind, tr("ajouté.", "added.")));
}

void add_adjustment_layer(App& app, Adjustment adjustment) {
  const std::string name(adjustment_display_name(adjustment));
  Layer layer(labelled(tr("Réglage", "Adjustment"), name), 0);
  layer.adjustment = std::move(adjustment);
  if (!insert_new_layer(app, std::move(layer))) return;
  app.set_status(
      quoted_report(tr("Calque d'ajustement", "Adjustment layer"), name, tr("ajouté.", "added.")));
}

void move_active_layer(App& app, int step) {
  Document& doc = app.document;
  // Signed, so that stepping down from layer 0 gives −1 and fails the range test instead of
  // wrapping to a huge index.
  const auto active = static_cast<int64_t>(doc.active_layer);
  const int64_t target = active + step;
  if (active >= static_cast<int64_t>(doc.layers.size()) || target < 0 ||
      target >= static_cast<int64_t>(doc.layers.size())) {
    return;
  }
  std::vector<Layer> before = doc.layers;
  std::vector<Layer> after = doc.layers;
  // A plain swap, not a rotation: a step of 2 from layer 1 exchanges 1 and 3 and leaves 2 in
  // place.
  std::swap(after[static_cast<size_t>(active)], after[static_cast<size_t>(target)]);
  app.history.push_edit(doc,
                        ReplaceLayers{static_cast<uint64_t>(active), static_cast<uint64_t>(target),
                                      std::move(before), std::move(after)});
}

void delete_active_layer(App& app) {
  Document& doc = app.document;
  // Keeps at least one layer in the document, and guards the indexing below against an active
  // index past the end.
  if (doc.layers.size() < 2 || doc.active_layer >= doc.layers.size()) return;
  // Deleting takes every element and pixel the lock keeps.
  if (refuse_command(app, CommandId::DeleteLayer)) return;
  const size_t index = doc.active_layer;
  Layer copy = doc.layers[index];
  app.selection.clear();
  app.history.push_edit(doc, DeleteLayer{index, std::move(copy)});
  // Has to follow the edit, because the cache is pruned against the layers that remain.
  prune_stroke_mesh_cache(app.stroke_mesh_cache, doc.layers);
}

std::optional<PickedLayerBounds> next_picked_layer_bounds(PickedLayerWalk& walk) {
  if (walk.picked.empty()) return std::nullopt;
  const std::vector<Layer>& layers = walk.document.layers;
  while (walk.next < layers.size()) {
    // Advanced before the tests, so skipped layers are not visited again and the next call resumes
    // behind the one returned. The layer list must not change between calls, or the position no
    // longer fits.
    const size_t index = walk.next++;
    if (!walk.picked.contains(layers[index].id)) continue;
    const Box box = element_box(layers[index]);
    if (box.empty) continue;
    return PickedLayerBounds{index, box.min, box.max};
  }
  return std::nullopt;
}

void distribute_layers(App& app, bool horizontal) {
  std::vector<PickedLayerBounds> picked;
  PickedLayerWalk walk{app.document, app.picked_layers};
  while (const auto bounds = next_picked_layer_bounds(walk)) picked.push_back(*bounds);
  if (picked.size() < 3) {
    app.set_status(tr("Répartir : sélectionne au moins 3 calques non vides.",
                      "Distribute: select at least 3 non-empty layers."));
    return;
  }
  // Twice the centre along the chosen axis, enough for ordering.
  const auto sum = [horizontal](const PickedLayerBounds& b) {
    return horizontal ? b.min.x + b.max.x : b.min.y + b.max.y;
  };
  std::stable_sort(picked.begin(), picked.end(),
                   [&](const auto& a, const auto& b) { return sum(a) < sum(b); });
  // Sorting by the sums orders like the centres; the shift itself must use
  // the centres, or the layers would move twice too far.
  const auto centre = [&](const PickedLayerBounds& b) { return sum(b) * 0.5f; };
  const size_t n = picked.size();
  const float first = centre(picked.front());
  // At least three entries are left here, so the divisor is 2 or more. Centres at 10, 20 and 90
  // give a step of 40: the middle layer aims at 50 and moves by 30. Centres are spaced evenly, so
  // gaps between layers of different sizes may still differ.
  const float step = (centre(picked.back()) - first) / static_cast<float>(n - 1);
  // The two outer layers stay where they are; only the ones between move.
  for (size_t k = 1; k + 1 < n; ++k) {
    const Layer* moving = &app.document.layers[picked[k].index];
    // Every layer that would move is checked before anything is copied, so one refusal stops the
    // whole command rather than leaving some layers shifted.
    if (refuse_command_on(app, CommandId::DistributeLayers, moving)) return;
  }
  // The shifts go into a copy, which keeps the list order, so the picked indices stay valid and
  // the open document is untouched until the commit.
  Document moved = app.document;
  for (size_t k = 1; k + 1 < n; ++k) {
    const float d = first + static_cast<float>(k) * step - centre(picked[k]);
    move_layer_elements(moved.layers[picked[k].index], horizontal ? Vec2{d, 0.0f} : Vec2{0.0f, d});
  }
  // The same French text in both languages, as the history has always shown it.
  commit_snapshot_edit(
      app, std::move(moved),
      horizontal ? "Calques répartis horizontalement" : "Calques répartis verticalement");
}

}  // namespace morv
