// Copy, paste, duplicate and delete of selected elements, and the style copied
// from one element onto others. Every id and z handed out comes from the
// App's counters, which never go back, so an undone paste leaves no id to be
// reused by the next one.
#include "app/commands/elements/element_clipboard.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/tool_actions.hpp"
#include "base/i18n.hpp"
#include "base/num.hpp"
#include "editing/element_transforms.hpp"
#include "editing/selected_elements.hpp"

namespace morv {
namespace {

// A pasted copy lands this far right and down of its original, a duplicate
// a little less, so that the two are told apart when both are made.
constexpr float kPasteOffset = 16.0f;
constexpr float kDuplicateOffset = 12.0f;

// Pen anchors and gradient end points travel with the points: a copy whose
// gradient or editable path stayed behind would paint or edit the original's
// place.
void offset_stroke(Stroke& stroke, float offset) {
  const Vec2 delta{offset, offset};
  map_stroke_geometry(stroke, [delta](Vec2 p) { return p + delta; });
}

void take_new_id_and_z(App& app, uint64_t& id, double& z) {
  id = app.next_element_id++;
  z = app.document.next_z;
  app.document.next_z += 1.0;
}

template <class Item>
void copy_selected(const std::vector<Item>& items, const ElementSelection& selection,
                   std::vector<Item>& out) {
  for (const Item& item : items) {
    if (selection.contains(item.id)) out.push_back(item);
  }
}

void apply_stroke_style(Stroke& stroke, const CopiedStyle& style) {
  stroke.color = style.color;
  stroke.fill = style.fill;
  if (!(style.width > 0.0f)) return;
  // A stroke without a base width still takes the new widths, scaled as if
  // it had the smallest width a stroke can be drawn with.
  const float factor = style.width / nan_max(stroke.base_width, 0.01f);
  for (auto& point : stroke.points) point.width *= factor;
  stroke.base_width = style.width;
}

void apply_text_style(TextItem& text, const CopiedStyle& style) {
  text.color = style.color;
  if (!style.text) return;
  const CopiedTextStyle& t = *style.text;
  text.font = t.font;
  text.font_family = t.font_family;
  text.bold = t.bold;
  text.italic = t.italic;
  text.line_height = t.line_height;
  text.letter_spacing = t.letter_spacing;
  text.align = t.align;
  text.outline_w = t.outline_w;
  text.outline_color = t.outline_color;
}

CopiedStyle style_of(const Stroke& stroke) {
  return CopiedStyle{stroke.color, stroke.base_width, stroke.fill, std::nullopt};
}

CopiedStyle style_of(const TextItem& text) {
  return CopiedStyle{text.color, 0.0f, false,
                     CopiedTextStyle{text.font_family, text.font, text.bold, text.italic,
                                     text.line_height, text.letter_spacing, text.align,
                                     text.outline_w, text.outline_color}};
}

}  // namespace

void copy_selection(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  ElementClipboard copied;
  copy_selected(layer->strokes, app.selection, copied.strokes);
  copy_selected(layer->texts, app.selection, copied.texts);
  // The decoded pixels are shared, not duplicated: nothing ever changes them
  // in place, so the shared copy behaves as a deep one.
  copy_selected(layer->images, app.selection, copied.images);
  if (copied.empty()) return;
  app.clipboard = std::move(copied);
  app.set_status(tr("Copié.", "Copied."));
}

void copy_style(App& app) {
  if (app.selection.empty()) {
    app.set_status(tr("Sélectionne d'abord un élément.", "Select an element first."));
    return;
  }
  // The set has no order; the smallest id makes the choice repeatable.
  const uint64_t id = *std::min_element(app.selection.begin(), app.selection.end());
  std::optional<CopiedStyle> style;
  if (const Layer* layer = active_layer_or_none(app.document)) {
    const auto stroke = std::find_if(layer->strokes.begin(), layer->strokes.end(),
                                     [id](const Stroke& s) { return s.id == id; });
    const auto text = std::find_if(layer->texts.begin(), layer->texts.end(),
                                   [id](const TextItem& t) { return t.id == id; });
    if (stroke != layer->strokes.end()) {
      style = style_of(*stroke);
    } else if (text != layer->texts.end()) {
      style = style_of(*text);
    }
  }
  if (!style) {
    app.set_status(
        tr("Cet élément n'a pas de style copiable.", "This element has no copyable style."));
    return;
  }
  app.copied_style = std::move(style);
  app.set_status(tr("Style copié.", "Style copied."));
}

void paste_style(App& app) {
  if (!app.copied_style) {
    app.set_status(platform_shortcut_text(
        tr("Copie d'abord un style (⌥⌘C).", "Copy a style first (⌥⌘C).")));
    return;
  }
  if (app.selection.empty()) {
    app.set_status(tr("Sélectionne au moins un élément.", "Select at least one element."));
    return;
  }
  if (refuse_command(app, CommandId::PasteStyle)) return;
  const CopiedStyle& style = *app.copied_style;
  size_t count = 0;
  std::optional<RestyleElements> step;
  if (Layer* layer = active_layer_or_none(app.document)) {
    step = restyle_step(*layer, app.selection, RestyleKind::Style);
    for (Stroke& stroke : layer->strokes) {
      if (!app.selection.contains(stroke.id)) continue;
      apply_stroke_style(stroke, style);
      ++count;
    }
    for (TextItem& text : layer->texts) {
      if (!app.selection.contains(text.id)) continue;
      apply_text_style(text, style);
      ++count;
    }
  }
  if (count == 0) {
    app.set_status(tr("Aucun trait ni texte dans la sélection.", "No stroke or text in the selection."));
    return;
  }
  record_restyle(app, std::move(*step));
  app.set_status(std::string(tr("Style appliqué à", "Style applied to")) + " " +
                 std::to_string(count) + " " + std::string(tr("élément(s).", "element(s).")));
}

void duplicate_selection(App& app) {
  if (app.selection.empty()) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || refuse_command_on(app, CommandId::Duplicate, layer)) return;
  const uint64_t layer_id = layer->id;
  std::vector<Stroke> copies;
  copy_selected(layer->strokes, app.selection, copies);
  if (copies.empty()) return;
  ElementSelection fresh;
  for (Stroke& copy : copies) {
    take_new_id_and_z(app, copy.id, copy.z);
    offset_stroke(copy, kDuplicateOffset);
    fresh.insert(copy.id);
  }
  app.history.push_edit(app.document, AddStrokes{layer_id, std::move(copies)});
  app.selection = std::move(fresh);
}

bool paste_clipboard(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (app.clipboard.empty() || !layer) return false;
  // Refused, yet handled: the system clipboard's picture must not land on
  // the layer in its place.
  if (refuse_command_on(app, CommandId::Paste, layer)) return true;
  // A stroke still being drawn is its own step, before the paste, as the
  // user made them.
  end_gestures(app);
  const uint64_t layer_id = layer->id;
  const Vec2 delta{kPasteOffset, kPasteOffset};
  ElementSelection fresh;
  std::vector<Stroke> strokes = app.clipboard.strokes;
  for (Stroke& copy : strokes) {
    take_new_id_and_z(app, copy.id, copy.z);
    offset_stroke(copy, kPasteOffset);
    fresh.insert(copy.id);
  }
  if (!strokes.empty()) app.history.push_edit(app.document, AddStrokes{layer_id, std::move(strokes)});
  for (TextItem copy : app.clipboard.texts) {
    take_new_id_and_z(app, copy.id, copy.z);
    copy.pos = copy.pos + delta;
    fresh.insert(copy.id);
    app.history.push_edit(app.document, AddText{layer_id, std::move(copy)});
  }
  for (ImageItem copy : app.clipboard.images) {
    take_new_id_and_z(app, copy.id, copy.z);
    copy.pos = copy.pos + delta;
    fresh.insert(copy.id);
    app.history.push_edit(app.document, AddImage{layer_id, std::move(copy)});
  }
  app.selection = std::move(fresh);
  const bool tool_changed = app.tool != Tool::Select;
  choose_tool(app, Tool::Select);
  // The pasted elements wait to be moved: the tool that moves them is
  // chosen, and said, so that the next drag does not surprise.
  app.set_status(tool_changed ? tr("Collé ; outil Sélection choisi pour le placer.",
                                   "Pasted; the Select tool is chosen to place it.")
                              : tr("Collé.", "Pasted."));
  return true;
}

void delete_selection(App& app) {
  if (app.selection.empty()) return;
  // The selection stays: the user sees what was not deleted and why.
  if (refuse_command(app, CommandId::Delete)) return;
  if (const Layer* layer = active_layer_or_none(app.document)) {
    const uint64_t layer_id = layer->id;
    const auto& ids = app.selection.ids();
    RemoveStrokes strokes{layer_id, {}};
    for (size_t i = 0; i < layer->strokes.size(); ++i) {
      if (ids.contains(layer->strokes[i].id)) strokes.removed.push_back({i, layer->strokes[i]});
    }
    RemoveTexts texts{layer_id, {}};
    ElementWalk text_walk;
    while (auto found = next_selected_text(*layer, text_walk, ids)) {
      texts.removed.push_back({found->first, std::move(found->second)});
    }
    RemoveImages images{layer_id, {}};
    ElementWalk image_walk;
    while (auto found = next_selected_image(*layer, image_walk, ids)) {
      images.removed.push_back({found->first, std::move(found->second)});
    }
    // Built in list order, so each list is already in ascending index order.
    if (!strokes.removed.empty()) app.history.push_edit(app.document, std::move(strokes));
    if (!texts.removed.empty()) app.history.push_edit(app.document, std::move(texts));
    if (!images.removed.empty()) app.history.push_edit(app.document, std::move(images));
  }
  app.selection.clear();
}

}  // namespace morv
