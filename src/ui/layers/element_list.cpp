/*
 * Draws the active layer's elements as selectable rows and turns a click into a selection change.
 * show_element_list hands show_scrolled_rows a callback that builds just the range of rows it is
 * asked for and notes the clicked one. The click is applied after the scroll area is done, so the
 * selection the rows are drawn from does not change while they are being built.
 */
#include "ui/layers/element_list.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "imgui.h"
#include "ui/layers/panel_scroll.hpp"
#include "ui/layers/scrolled_rows.hpp"
#include "ui/widgets.hpp"

namespace morv {

std::optional<ElementRowClick> show_layer_element_rows(App& app, size_t first, size_t last,
                                                       const Layer& layer,
                                                       const ElementSelection& selection) {
  std::optional<ElementRowClick> click;
  for (size_t r = first; r < last; ++r) {
    const std::optional<ElementRow> row = element_row(layer, r);
    if (!row) break;
    const std::string label = element_row_label(layer, *row);
    // The element's id: two rows that read the same are still two rows.
    ImGui::PushID(static_cast<int>(row->id));
    // PushID takes an int, so the 64-bit id goes in as two halves: ids 1 and 0x100000001 share the
    // low half and differ only in this one. Both scopes are popped below.
    ImGui::PushID(static_cast<int>(row->id >> 32));
    if (user_text_selectable("element", label, selection.contains(row->id), 0,
                             ImGui::GetContentRegionAvail().x,
                             scrolled_row_height() - ImGui::GetStyle().ItemSpacing.y)) {
      click = ElementRowClick{r, row->id};
    }
    ImGui::PopID();
    ImGui::PopID();
    let_touch_drag_scroll_through(app);
    app.widget_trace.record_item(label);
    show_hover_text(app, kElementRowHover.get());
  }
  return click;
}

void show_element_list(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  ImGui::TextUnformatted(kElementListLabel.get());
  app.widget_trace.record_item(kElementListLabel.get());
  const size_t count = element_row_count(*layer);
  if (count == 0) return;
  std::optional<ElementRowClick> click;
  show_scrolled_rows(
      app, "element_list", count, kElementListMaxHeight, [&](size_t first, size_t last) {
        if (auto c = show_layer_element_rows(app, first, last, *layer, app.selection)) click = c;
      });
  if (!click) return;
  const ImGuiIO& io = ImGui::GetIO();
  apply_element_click(app, click->row, click->element_id,
                      ClickModifiers{io.KeyShift, io.KeyCtrl || io.KeySuper});
}

}  // namespace morv
