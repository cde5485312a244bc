#include "ui/layers/panel_commands.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "platform/gui/repaint.hpp"
#include "ui/layers/icon_button.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

// A button of a command row, greyed and deaf while `enabled` is false. Small
// buttons: in the default narrow panel the rows wrap, and the panel, which
// does not scroll, keeps room for the lists below.
bool command_button(App& app, WrapRow& row, const std::string& text, bool enabled,
                    const char* hover = nullptr) {
  row.next(button_width(text));
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::SmallButton(text.c_str());
  app.widget_trace.record_item(text);
  if (hover) show_hover_text(app, hover, true);
  ImGui::EndDisabled();
  return clicked && enabled;
}

std::string glyph_label(const char* glyph, const UiText& text) {
  return std::string(glyph) + " " + text.get();
}

void layer_row(App& app) {
  WrapRow row;
  const size_t count = app.document.layers.size();
  if (command_button(app, row, glyph_label(kAddLayerGlyph, kAddLayerLabel), true)) add_layer(app);
  if (command_button(app, row, glyph_label(kDuplicateLayerGlyph, kDuplicateLayerLabel), true,
                     kDuplicateLayerHover.get())) {
    duplicate_layer(app);
  }
  if (command_button(app, row, glyph_label(kDeleteLayerGlyph, kDeleteLayerLabel), count >= 2)) {
    delete_active_layer(app);
  }
}

void order_row(App& app) {
  WrapRow row;
  const size_t count = app.document.layers.size();
  const size_t active = app.document.active_layer;
  if (command_button(app, row, kMoveUpLabel.get(), active + 1 < count)) move_active_layer(app, 1);
  if (command_button(app, row, kMoveDownLabel.get(), active > 0)) move_active_layer(app, -1);
}

void merge_row(App& app) {
  WrapRow row;
  if (command_button(app, row, kMergeLabel.get(), app.document.active_layer > 0,
                     kMergeHover.get())) {
    merge_layer_down(app);
  }
  if (command_button(app, row, kFlattenLabel.get(), app.document.layers.size() >= 2,
                     kFlattenHover.get())) {
    flatten_layers(app);
  }
}

// The row takes its place only while layers are picked. It appears once a
// double click can no longer be under way: the first click on a
// layer name picks it, and a list moving down under the pointer would turn
// the second click of a double click (the rename) onto another layer. In a
// narrow panel the count goes to the next line with the button rather than
// being cut off.
void picked_layers_row(App& app) {
  const ImGuiIO& io = ImGui::GetIO();
  bool& shown = app.layers_panel_view.picked_row_shown;
  // The time of the last press, the second of a double click included (the
  // toolkit forgets that one's time).
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID press_key = ImGui::GetID("last_press_time");
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    storage->SetFloat(press_key, static_cast<float>(ImGui::GetTime()));
  }
  const double since_click = ImGui::GetTime() - storage->GetFloat(press_key, -1000.0f);
  const bool settled = !ImGui::IsAnyMouseDown() && since_click > io.MouseDoubleClickTime;
  // Going away moves nothing under a name about to be clicked again.
  if (settled || app.picked_layers.empty()) {
    shown = !app.picked_layers.empty();
  } else if (shown == app.picked_layers.empty()) {
    // Asked again without input, to settle once the time is up.
    request_repaint_after(std::max(io.MouseDoubleClickTime - since_click, 0.0) + 0.02);
  }
  if (!shown) return;
  const std::string name = kPickedLayersLabel.get();
  const std::string count = ": " + std::to_string(app.picked_layers.size());
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float space = text_width(" ");
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::TextUnformatted(name.c_str());
  if (ImGui::GetItemRectMax().x + space + text_width(count) <= right) ImGui::SameLine(0.0f, space);
  ImGui::TextUnformatted(count.c_str());
  const ImVec2 end = ImGui::GetItemRectMax();
  app.widget_trace.record_rect(name + " " + count, start.x, start.y, end.x, end.y);
  const float clear_width = button_width(kClearPickLabel.get());
  if (end.x + ImGui::GetStyle().ItemSpacing.x + clear_width <= right) ImGui::SameLine();
  if (ImGui::SmallButton(kClearPickLabel.get())) app.picked_layers.clear();
  app.widget_trace.record_item(kClearPickLabel.get());
}

void distribute_row(App& app) {
  WrapRow row;
  row.next(text_width(kDistributeLabel.get()));
  ImGui::TextUnformatted(kDistributeLabel.get());
  app.widget_trace.record_item(kDistributeLabel.get());
  const bool enough = app.picked_layers.size() >= 3;
  if (command_button(app, row, kDistributeHorizontal, enough, kDistributeHover.get())) {
    distribute_layers(app, true);
  }
  if (command_button(app, row, kDistributeVertical, enough)) distribute_layers(app, false);
}

}  // namespace

void show_layer_command_rows(App& app) {
  layer_row(app);
  order_row(app);
  merge_row(app);
  picked_layers_row(app);
  distribute_row(app);
}

void show_layer_filter_row(App& app) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(kFilterGlyph);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##layer_filter", kFilterHint.get(), &app.layer_filter);
  app.widget_trace.record_item("layer_filter");
}

bool show_group_header(App& app, std::string_view group) {
  const std::string id = "group:" + std::string(group);
  const bool clicked = icon_button(id.c_str(), false, kGroupToggleGlyph);
  app.widget_trace.record_item(id);
  show_hover_text(app, kGroupToggleHover.get());
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(group.data(), group.data() + group.size());
  return clicked;
}

}  // namespace morv
