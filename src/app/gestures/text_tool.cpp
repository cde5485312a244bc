#include "app/gestures/text_tool.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "history/history_record.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

bool text_hit(const TextItem& item, Vec2 p) {
  if (std::fabs(item.rot) >= 1e-5f) {
    const float c = std::cos(-item.rot);
    const float s = std::sin(-item.rot);
    const Vec2 d = p - item.pos;
    p = item.pos + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
  }
  const TextBox box = text_item_size(item);
  return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1;
}

void start_editing(App& app, uint64_t id, std::string start_text, bool created) {
  app.gesture.text_edit = TextEditState{id, true, std::move(start_text), created};
}

struct FoundText {
  Layer* layer = nullptr;
  size_t index = 0;
};

FoundText find_text(Document& doc, uint64_t id) {
  for (Layer& layer : doc.layers) {
    for (size_t i = 0; i < layer.texts.size(); ++i) {
      if (layer.texts[i].id == id) return {&layer, i};
    }
  }
  return {};
}

}  // namespace

void text_tool_click(App& app, Vec2 p) {
  end_text_edit(app);
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  for (size_t i = layer->texts.size(); i-- > 0;) {
    if (text_hit(layer->texts[i], p)) {
      start_editing(app, layer->texts[i].id, layer->texts[i].text, false);
      return;
    }
  }
  TextItem item;
  item.id = app.next_element_id++;
  item.pos = p;
  item.z = app.document.next_z;
  app.document.next_z += 1.0;
  item.color = Rgba{app.current_color[0], app.current_color[1], app.current_color[2], 255};
  item.size = app.text_size;
  item.font = app.text_font;
  item.font_family = app.system_font_family;
  item.bold = app.text_bold;
  item.italic = app.text_italic;
  item.align = app.text_align;
  item.line_height = app.text_line_height;
  item.letter_spacing = app.text_letter_spacing;
  item.outline_w = app.text_outline_width;
  item.outline_color = app.text_outline_color;
  item.shadow = app.text_shadow;
  item.arc = app.text_arc;
  const uint64_t id = item.id;
  // Not a step yet: an empty box is nothing to undo or to save. The item is
  // recorded when its edit ends with text in it.
  layer->texts.push_back(std::move(item));
  start_editing(app, id, std::string(), true);
}

void end_text_edit(App& app) {
  if (!app.gesture.text_edit.text_id) return;
  const TextEditState edit = std::exchange(app.gesture.text_edit, TextEditState{});
  const uint64_t id = *edit.text_id;
  const FoundText found = find_text(app.document, id);
  if (!found.layer) return;
  TextItem& item = found.layer->texts[found.index];
  const bool blank = trim_unicode(item.text).empty();
  if (edit.created_by_click) {
    if (blank) {
      // Placed and left blank: as if the click had never happened, its z
      // given back unless another element took the next one since.
      const double z = item.z;
      found.layer->texts.erase(found.layer->texts.begin() + static_cast<ptrdiff_t>(found.index));
      if (app.document.next_z == z + 1.0) app.document.next_z = z;
      return;
    }
    record_applied_edit(app.history, AddText{found.layer->id, item});
  } else if (blank) {
    // Undo brings the item back as it was before this edit's typing.
    TextItem as_begun = item;
    as_begun.text = edit.start_text;
    app.history.push_edit(app.document,
                          RemoveTexts{found.layer->id, {{found.index, std::move(as_begun)}}});
    return;
  } else if (item.text != edit.start_text) {
    // The document already holds the typed text: the step is recorded as
    // applied, and holds the two texts only.
    record_applied_edit(app.history, EditText{found.layer->id, id, edit.start_text, item.text});
  }
  const Layer* active = active_layer_or_none(app.document);
  if (active && active->id == found.layer->id) {
    app.selection.clear();
    app.selection.insert(id);
  }
}

}  // namespace morv
