// Sections: separators · one drop zone · the list · the active-layer section
// · the panel (commands; in the scroll region: filter, list, active layer,
// elements, history).
#include "ui/layers/layers_panel.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/frame_stages.hpp"
#include "base/num.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/layers/active_layer_rows.hpp"
#include "ui/layers/element_list.hpp"
#include "ui/layers/history_list.hpp"
#include "ui/layers/layer_row.hpp"
#include "ui/layers/panel_commands.hpp"
#include "ui/layers/panel_scroll.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

enum class ZoneLook : uint8_t { Idle, LayerDragOver, OtherDrag };

ZoneLook zone_look(bool hovered) {
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (!payload) return ZoneLook::Idle;
  if (!payload->IsDataType(kLayerDragPayload)) return ZoneLook::OtherDrag;
  return hovered ? ZoneLook::LayerDragOver : ZoneLook::Idle;
}

void paint_zone(ImDrawList* draw, ImVec2 min, ImVec2 max, ZoneLook look) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImU32 fill = ImGui::GetColorU32(ImGuiCol_FrameBg);
  ImU32 stroke = ImGui::GetColorU32(ImGuiCol_Border);
  if (look == ZoneLook::LayerDragOver) {
    fill = ImGui::GetColorU32(ImGuiCol_FrameBgActive);
    stroke = ImGui::GetColorU32(ImGuiCol_ButtonActive);
  } else if (look == ZoneLook::OtherDrag) {
    fill = ImGui::GetColorU32(ImGuiCol_FrameBg, style.DisabledAlpha);
    stroke = ImGui::GetColorU32(ImGuiCol_Border, style.DisabledAlpha);
  }
  draw->AddRectFilled(min, max, fill, style.FrameRounding);
  draw->AddRect(min, max, stroke, style.FrameRounding);
}

// The row inside a frame with a 2-point margin that takes layer drops. The
// frame is painted under the row, once the row's size is known.
// `zone_height` is the height of every zone of the list; the row's own
// height, with the margins, is returned.
float layer_zone(App& app, const LayerRowInputs& row, float zone_height,
                 LayerPanelRequests& requests) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(min.x + kDropZoneMargin, min.y + kDropZoneMargin));
  ImGui::BeginGroup();
  show_layer_row(app, row, requests);
  ImGui::EndGroup();
  const float drawn = ImGui::GetItemRectSize().y + 2.0f * kDropZoneMargin;
  const float height = std::max(drawn, zone_height);
  const ImVec2 max(min.x + width, min.y + height);
  ImGui::SetCursorScreenPos(min);
  ImGui::Dummy(ImVec2(width, height));
  const uint64_t target = row.layer.id;
  app.widget_trace.record_item("zone:" + std::to_string(target));
  draw->ChannelsSetCurrent(0);
  paint_zone(draw, min, max, zone_look(ImGui::IsMouseHoveringRect(min, max)));
  draw->ChannelsMerge();
  // Delivered in the frame of the release.
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(
            kLayerDragPayload, ImGuiDragDropFlags_AcceptNoDrawDefaultRect)) {
      if (payload->DataSize == sizeof(uint64_t)) {
        uint64_t dragged = 0;
        std::memcpy(&dragged, payload->Data, sizeof dragged);
        requests.drop = LayerDrop{dragged, target};
      }
    }
    ImGui::EndDragDropTarget();
  }
  return drawn;
}

// Every row of the list is one drop zone tall, group headers included, so
// that the toolkit's clipper can place the rows it skips. The zones' height
// is the one the last frame drew, kept in the scroll region's storage.
ImGuiID zone_height_key() { return ImGui::GetID("list_zone_height"); }

float zone_height() {
  const float drawn = ImGui::GetStateStorage()->GetFloat(zone_height_key(), 0.0f);
  return drawn > 0.0f ? drawn : kLayerRowHeight + 2.0f * kDropZoneMargin;
}

void group_header_row(App& app, const LayerListRow& row, float height,
                      LayerPanelRequests& requests) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + kDropZoneMargin));
  ImGui::BeginGroup();
  if (show_group_header(app, row.group)) requests.group_toggle = row.group;
  ImGui::EndGroup();
  ImGui::SetCursorScreenPos(min);
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, height));
}

// Rows drawn whether on screen or not: a dragged row's handle must be drawn
// every frame or the toolkit drops the drag, and so must a row's rename
// field or the typing is lost.
std::vector<int> held_rows(const App& app, const std::vector<LayerListRow>& rows) {
  uint64_t dragged = 0;
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload && payload->IsDataType(kLayerDragPayload) && payload->DataSize == sizeof dragged) {
    std::memcpy(&dragged, payload->Data, sizeof dragged);
  }
  const uint64_t renamed = app.layer_rename.text ? app.layer_rename.layer_id : 0;
  std::vector<int> held;
  if (dragged == 0 && renamed == 0) return held;
  const std::vector<Layer>& layers = app.document.layers;
  for (size_t i = 0; i < rows.size() && i < size_t{INT_MAX}; ++i) {
    if (rows[i].kind != LayerListRow::Kind::Layer) continue;
    const uint64_t id = layers[rows[i].index].id;
    if (id == dragged || id == renamed) held.push_back(static_cast<int>(i));
  }
  return held;
}

// The list indices of the layers whose rows the clipper will draw: those in
// the region's visible band, and the held ones.
std::vector<size_t> shown_layers(const std::vector<LayerListRow>& rows,
                                 const std::vector<int>& held, float row_height) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float top = ImGui::GetCursorScreenPos().y;
  const auto row_at = [&](float y) {
    const float row = std::floor((y - top) / row_height);
    return std::clamp(sat_cast<int64_t>(row), int64_t{0}, static_cast<int64_t>(rows.size()));
  };
  std::vector<size_t> shown;
  const auto add = [&](size_t i) {
    if (rows[i].kind == LayerListRow::Kind::Layer) shown.push_back(rows[i].index);
  };
  const int64_t end =
      std::min(row_at(draw->GetClipRectMax().y) + 1, static_cast<int64_t>(rows.size()));
  for (int64_t i = row_at(draw->GetClipRectMin().y); i < end; ++i) add(static_cast<size_t>(i));
  for (const int i : held) add(static_cast<size_t>(i));
  return shown;
}

void show_layer_list(App& app, LayerPanelRequests& requests) {
  Document& document = app.document;
  const std::vector<LayerListRow> rows = layer_list_rows(document, app.layer_filter);
  const float zone = zone_height();
  const float row_height = zone + ImGui::GetStyle().ItemSpacing.y;
  float tallest = 0.0f;
  const std::vector<int> held = held_rows(app, rows);
  const auto thumbnails =
      update_layer_thumbnails(app, ImGui::IsAnyMouseDown(), shown_layers(rows, held, row_height));
  // The clipper counts in int: a longer list shows its first INT_MAX rows.
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(std::min<size_t>(rows.size(), INT_MAX)), row_height);
  for (const int i : held) clipper.ForceDisplayRangeByIndices(i, i + 1);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const LayerListRow& row = rows[static_cast<size_t>(i)];
      if (row.kind == LayerListRow::Kind::GroupHeader) {
        group_header_row(app, row, zone, requests);
        continue;
      }
      Layer& layer = document.layers[row.index];
      const auto thumbnail = thumbnails.find(layer.id);
      const float drawn =
          layer_zone(app,
                     LayerRowInputs{layer, row.index, row.index == document.active_layer,
                                    thumbnail == thumbnails.end()
                                        ? std::nullopt
                                        : std::optional<TextureInfo>(thumbnail->second)},
                     zone, requests);
      tallest = std::max(tallest, drawn);
    }
  }
  if (tallest > 0.0f) ImGui::GetStateStorage()->SetFloat(zone_height_key(), tallest);
}

void show_active_layer_section(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  horizontal_separator();
  ImGui::TextUnformatted(kActiveLayerLabel.get());
  app.widget_trace.record_item(kActiveLayerLabel.get());
  // Every keystroke renames the layer; leaving the field records the name.
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputText("##active_layer_name", &layer->name);
  app.widget_trace.record_item("active_layer_name");
  show_active_layer_rows(app);
}

}  // namespace

void show_layers_panel(App& app) {
  // Every direct change of a layer made below becomes an undo step at the
  // end, once the widget that makes it is let go.
  const LayerPanelBefore before = layer_panel_before(app);
  ImGui::TextUnformatted(kLayersHeading.get());
  app.widget_trace.record_item(kLayersHeading.get());
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ImGui::PushID("layer_commands");
  show_layer_command_rows(app);
  ImGui::PopID();
  horizontal_separator();
  // History stays below the region, in view whatever the region holds.
  begin_panel_scroll(app, history_section_height(app));
  if (app.document.layers.size() >= kLayerFilterMinCount) {
    show_layer_filter_row(app);
    horizontal_separator();
  }
  LayerPanelRequests requests;
  show_layer_list(app, requests);
  const ImGuiIO& io = ImGui::GetIO();
  apply_layer_panel_requests(app, requests, ClickModifiers{io.KeyShift, io.KeyCtrl || io.KeySuper});
  show_active_layer_section(app);
  horizontal_separator();
  show_element_list(app);
  end_panel_scroll(app);
  show_history_section(app);
  // Only the region scrolls: the heading and the command rows stay put.
  ImGui::SetScrollX(0.0f);
  ImGui::SetScrollY(0.0f);
  record_layer_panel_changes(app, before, held_widget());
}

void run_layers_panel_closure(App& app) { show_layers_panel(app); }

}  // namespace morv
