// Index: the active layer · list rows · name clicks · group show/hide · drop
// · rename · row label · the requests in order · element rows and labels.
#include "app/commands/layers/layers_panel_ops.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/tool_actions.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "base/num.hpp"
#include "base/num_format.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

using Diff = std::vector<Layer>::difference_type;

// Guards a click that carries the index its row had when drawn: the bound is tested first, then
// the id, so a list that has since shrunk or changed order gives false instead of another layer.
bool names_layer(const Document& document, size_t index, uint64_t layer_id) {
  return index < document.layers.size() && document.layers[index].id == layer_id;
}

std::optional<size_t> index_of_layer(const Document& document, uint64_t layer_id) {
  for (size_t i = 0; i < document.layers.size(); ++i) {
    if (document.layers[i].id == layer_id) return i;
  }
  return std::nullopt;
}

}  // namespace

// Walks the layers once from the top and compares each group with that of the layer just above.
// Groups are told apart by run, not by name alone: from the top, layers in groups A, A, none, A
// give two A headers, because the ungrouped layer resets the comparison.
std::vector<LayerListRow> layer_list_rows(const Document& document, std::string_view filter) {
  const std::vector<Layer>& layers = document.layers;
  const bool filtering = layers.size() >= kLayerFilterMinCount && !filter.empty();
  const std::string needle = filtering ? to_lower_utf8(filter) : std::string();
  std::vector<LayerListRow> rows;
  rows.reserve(layers.size());
  const std::optional<std::string>* previous_group = nullptr;
  // The test reads i before lowering it, so the body sees size − 1 down to 0 and an empty document
  // runs no pass; a plain i >= 0 would hold forever for an unsigned index.
  for (size_t i = layers.size(); i-- > 0;) {
    const Layer& layer = layers[i];
    // The header comes before the filter: a group whose layers are all
    // filtered out still shows it.
    if (layer.group && (!previous_group || *previous_group != layer.group)) {
      // The index is that of the run's topmost layer, even when the filter then gives that layer
      // no row of its own.
      rows.push_back({LayerListRow::Kind::GroupHeader, i, *layer.group});
    }
    // Must be set before the filter can skip the layer, otherwise the next member of the same run
    // would get a second header. It points into the document's layers, which stay unchanged during
    // the walk.
    previous_group = &layer.group;
    if (filtering && to_lower_utf8(layer.name).find(needle) == std::string::npos) continue;
    rows.push_back({LayerListRow::Kind::Layer, i, {}});
  }
  return rows;
}

void apply_name_click(App& app, NameClick click, ClickModifiers modifiers) {
  Document& document = app.document;
  if (!names_layer(document, click.index, click.layer_id)) return;
  // A gesture belongs to the layer it was made on.
  if (click.index != document.active_layer) end_gestures(app);
  if (modifiers.shift) {
    const size_t anchor = app.layer_list_anchor.value_or(click.index);
    const size_t last = document.layers.size() - 1;
    // The anchor is an index kept from an earlier click and may lie past the end of a list that
    // has shrunk, so both ends are clamped. With 5 layers, anchor 7 and a click on 2, the range is
    // 2 to 4.
    const size_t lo = std::min(std::min(anchor, click.index), last);
    const size_t hi = std::min(std::max(anchor, click.index), last);
    for (size_t i = lo; i <= hi; ++i) app.picked_layers.insert(document.layers[i].id);
  } else if (modifiers.command) {
    // erase returns how many ids it removed, so 0 means the layer was not picked and is now added.
    if (app.picked_layers.erase(click.layer_id) == 0) app.picked_layers.insert(click.layer_id);
    app.layer_list_anchor = click.index;
  } else {
    app.picked_layers = {click.layer_id};
    app.layer_list_anchor = click.index;
  }
  document.active_layer = click.index;
}

// Reads the whole group first, then gives every member the same value: one visible and two hidden
// layers all end up hidden, and a second call shows all three. A layer without a group never
// matches, not even an empty name.
void toggle_group_visibility(App& app, std::string_view group) {
  bool any_member = false;
  bool any_visible = false;
  for (const Layer& layer : app.document.layers) {
    if (layer.group != group) continue;
    any_member = true;
    any_visible = any_visible || layer.visible;
  }
  if (!any_member) return;
  // Asked only once a member is known to exist, so an unknown group name returns without
  // consulting the command rules.
  if (refuse_command_on(app, CommandId::LayerPanelValues, nullptr)) return;
  std::vector<uint64_t> members;
  for (const Layer& layer : app.document.layers) {
    if (layer.group == group) members.push_back(layer.id);
  }
  change_layer_values(app, members, [&](LayerValues& v) { v.visible = !any_visible; });
}

// Only layers between the two positions shift, by one. With layer 2 active, a move from 0 to 3
// gives 1, a move from 4 to 1 gives 3, and a move from 3 to 4 leaves 2.
uint64_t active_index_after_move(uint64_t active, size_t from, size_t to) {
  if (from == active) return to;
  if (from < active && active <= to) return active - 1;
  if (to <= active && active < from) return active + 1;
  return active;
}

bool reorder_layer_by_drop(App& app, LayerDrop drop) {
  if (drop.dragged == drop.target) return false;
  const std::optional<size_t> from = index_of_layer(app.document, drop.dragged);
  const std::optional<size_t> to = index_of_layer(app.document, drop.target);
  if (!from || !to) return false;
  if (refuse_command_on(app, CommandId::LayerOrder, nullptr)) return false;
  std::vector<Layer> before = app.document.layers;
  std::vector<Layer> after = before;
  Layer moved = std::move(after[*from]);
  after.erase(after.begin() + static_cast<Diff>(*from));
  // The target's index was taken before the erase, so the moved layer ends at exactly that index:
  // in A B C D, A dropped on C gives B C A D, and D dropped on B gives A D B C. After the erase
  // the highest possible index equals the size, which is still a valid place to insert.
  after.insert(after.begin() + static_cast<Diff>(*to), std::move(moved));
  const uint64_t active = app.document.active_layer;
  app.history.push_edit(app.document,
                        ReplaceLayers{active, active_index_after_move(active, *from, *to),
                                      std::move(before), std::move(after)});
  return true;
}

void start_layer_rename(App& app, RenameStart start) {
  app.layer_rename = LayerRename{start.layer_id, std::move(start.text)};
}

void commit_layer_rename(App& app) {
  // Refused before the typed name is taken, so that it waits in its field.
  if (app.layer_rename.text && refuse_command_on(app, CommandId::LayerPanelValues, nullptr)) {
    return;
  }
  std::optional<std::string> text = std::move(app.layer_rename.text);
  // Moving from an optional leaves it engaged, so without this reset the rename would still count
  // as in progress.
  app.layer_rename.text.reset();
  if (!text) return;
  // A view into the local text, which must outlive the change made below.
  const std::string_view trimmed = trim_unicode(*text);
  if (trimmed.empty()) return;
  change_layer_values(app, {app.layer_rename.layer_id},
                      [&](LayerValues& v) { v.name = std::string(trimmed); });
}

// fitted_layer_row_label cuts this string apart by byte lengths, so the order of prefix, name and
// suffix, and the exact "[clip] " text, must stay the same in both.
std::string layer_row_label(const Layer& layer) {
  std::string label = layer.clip ? "[clip] " : "";
  label += layer.name;
  label += " (";
  if (layer.adjustment) {
    label += tr("réglage", "adjustment");
  } else {
    label += std::to_string(layer.strokes.size());
  }
  label += ")";
  if (layer.opacity < 0.999f) {
    label += " · " + format_fixed(layer.opacity * 100.0f, 0) + "%";
  }
  return label;
}

// The name click goes before the drop because it is checked by index: once a drop had moved
// layers, the click could fail that check and be ignored. If abandon and commit are both set,
// abandon wins and the name is kept.
void apply_layer_panel_requests(App& app, const LayerPanelRequests& requests,
                                ClickModifiers modifiers) {
  if (requests.name_click) apply_name_click(app, *requests.name_click, modifiers);
  if (requests.group_toggle) toggle_group_visibility(app, *requests.group_toggle);
  if (requests.drop) reorder_layer_by_drop(app, *requests.drop);
  if (requests.rename_start) start_layer_rename(app, *requests.rename_start);
  if (requests.rename_abandon) {
    app.layer_rename.text.reset();
  } else if (requests.rename_commit) {
    commit_layer_rename(app);
  }
}

size_t element_row_count(const Layer& layer) {
  return layer.texts.size() + layer.images.size() + layer.strokes.size();
}

// Maps a row to an element by counting back from the end of each kind's block. With 2 texts, 3
// images and 4 strokes, row 0 is text 1, row 2 is image 2, row 5 is stroke 3, and row 9 gives
// none.
std::optional<ElementRow> element_row(const Layer& layer, size_t row) {
  const size_t texts = layer.texts.size();
  const size_t images = layer.images.size();
  if (row < texts) {
    const size_t i = texts - 1 - row;
    return ElementRow{ElementKind::Text, i, layer.texts[i].id};
  }
  if (row < texts + images) {
    const size_t i = texts + images - 1 - row;
    return ElementRow{ElementKind::Image, i, layer.images[i].id};
  }
  if (row < element_row_count(layer)) {
    const size_t i = element_row_count(layer) - 1 - row;
    return ElementRow{ElementKind::Stroke, i, layer.strokes[i].id};
  }
  return std::nullopt;
}

namespace {

std::string size_text(uint64_t w, uint64_t h) {
  return std::to_string(w) + "\u00d7" + std::to_string(h);
}

std::string text_row_label(std::string_view text) {
  constexpr size_t kShownCharacters = 18;
  const std::string_view trimmed = trim_unicode(text);
  if (trimmed.empty()) return std::string(tr("(vide)", "(empty)"));
  // Only the characters shown are walked, never the whole text: the label is
  // drawn every frame and a text element may hold millions of characters.
  size_t end = 0;
  for (size_t n = 0; n < kShownCharacters && end < trimmed.size(); ++n) next_scalar(trimmed, end);
  // Reaching the end means nothing was cut, so a text of exactly 18 characters gets no ellipsis.
  if (end == trimmed.size()) return std::string(trimmed);
  return std::string(trimmed.substr(0, end)) + "\u2026";
}

std::string image_row_label(const ImageItem& image) {
  const uint64_t pw = image.pixel_width();
  const uint64_t ph = image.pixel_height();
  const auto dw = round_to<uint64_t>(image.size.x);
  const auto dh = round_to<uint64_t>(image.size.y);
  // One side shown larger than its pixels is enough for the warning. The shown size is rounded
  // first, so 800.4 across 800 pixels does not count as enlarged.
  if (pw < dw || ph < dh) {
    return "Image \u26a0 " + size_text(dw, dh) + " > " + size_text(pw, ph);
  }
  return "Image \u00b7 " + size_text(pw, ph);
}

}  // namespace

std::string fitted_layer_row_label(const Layer& layer, float max_width,
                                   const std::function<float(std::string_view)>& width_of) {
  const std::string whole = layer_row_label(layer);
  if (width_of(whole) <= max_width) return whole;
  const size_t prefix_size = layer.clip ? std::string_view("[clip] ").size() : 0;
  const std::string prefix = whole.substr(0, prefix_size);
  // Found by position rather than by searching for " (", which the name itself may contain.
  const std::string suffix = whole.substr(prefix_size + layer.name.size());
  const float room = max_width - width_of(prefix) - width_of(suffix);
  std::string name = shorten_in_middle(layer.name, room, width_of);
  // Too little of the name beside the marks: the name alone, which is what
  // tells the rows apart (the hover text gives the whole label).
  if (count_scalars(name) < std::min<size_t>(count_scalars(layer.name), kMinNameShown + 1)) {
    return shorten_in_middle(layer.name, max_width, width_of);
  }
  return prefix + name + suffix;
}

// The row must come from element_row on the layer as it is now: at() throws when the index is past
// the end of its list.
std::string element_row_label(const Layer& layer, const ElementRow& row) {
  switch (row.kind) {
    case ElementKind::Text:
      return text_row_label(layer.texts.at(row.index).text);
    case ElementKind::Image:
      return image_row_label(layer.images.at(row.index));
    case ElementKind::Stroke:
      break;
  }
  const Stroke& stroke = layer.strokes.at(row.index);
  return std::string(stroke.fill ? tr("forme", "shape") : tr("trait", "stroke")) + " (" +
         std::to_string(stroke.points.size()) + " pts)";
}

void apply_element_click(App& app, size_t row, uint64_t element_id, ClickModifiers modifiers) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  std::optional<ElementRow> clicked = element_row(*layer, row);
  if (!clicked || clicked->id != element_id) return;
  // Ending a gesture (the text being typed) may remove a row: the rows are
  // read again after it.
  choose_tool(app, Tool::Select);
  layer = active_layer_or_none(app.document);
  if (!layer) return;
  clicked = element_row(*layer, row);
  if (!clicked || clicked->id != element_id) return;
  if (modifiers.shift) {
    const size_t anchor = app.element_list_anchor.value_or(row);
    // The clicked row exists, so there is at least one row and last cannot wrap below zero. An
    // anchor left from a longer list is clamped, which keeps each row read in the loop valid: with
    // 4 rows, anchor 6 and a click on 1 select rows 1 to 3.
    const size_t last = element_row_count(*layer) - 1;
    const size_t lo = std::min(std::min(anchor, row), last);
    const size_t hi = std::min(std::max(anchor, row), last);
    for (size_t r = lo; r <= hi; ++r) app.selection.insert(element_row(*layer, r)->id);
  } else if (modifiers.command) {
    if (!app.selection.remove(element_id)) app.selection.insert(element_id);
    app.element_list_anchor = row;
  } else {
    app.selection.clear();
    app.selection.insert(element_id);
    app.element_list_anchor = row;
  }
}

}  // namespace morv
