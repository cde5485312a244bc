// Sections: palette · placing items on the row · handle · switches and lock
// marks · colour tag · thumbnail · name or rename field · the row.
#include "ui/layers/layer_row.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/text_field_focus.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "platform/gui/premultiplied_draw.hpp"
#include "ui/icon_glyphs.hpp"
#include "ui/layers/icon_button.hpp"
#include "ui/layers/panel_scroll.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr const char* kColorTagPopup = "color_tag_popup";
// Tighter than the toolkit's default, so that a row fits the narrowest panel.
constexpr float kRowItemSpacing = 4.0f;

std::string part_label(const char* part, uint64_t layer_id) {
  return std::string(part) + ":" + std::to_string(layer_id);
}

ImU32 opaque(Rgb c) { return IM_COL32(c[0], c[1], c[2], 255); }

// Places the next item of the row `height` tall, centred on the row's line.
void next_on_row(float row_top, float height) {
  ImGui::SameLine(0.0f, kRowItemSpacing);
  ImGui::SetCursorPosY(row_top + (kLayerRowHeight - height) * 0.5f);
}

bool escape_pressed() {
  const int key = ImGui::GetKeyIndex(ImGuiKey_Escape);
  return key >= 0 && ImGui::IsKeyPressed(key, false);
}

void drag_handle(App& app, const Layer& layer) {
  const ImVec2 extent = ImGui::CalcTextSize(icon_glyph::kDragHandle);
  ImGui::InvisibleButton("handle", ImVec2(extent.x, kLayerRowHeight));
  const ImVec2 min = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(min.x, min.y + (kLayerRowHeight - extent.y) * 0.5f),
                                      ImGui::GetColorU32(ImGuiCol_Text), icon_glyph::kDragHandle);
  app.widget_trace.record_item(part_label("handle", layer.id));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  show_hover_text(app, kDragHandleHover.get());
  // The id is copied into the toolkit's payload: never a pointer into the list.
  if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_None)) {
    const uint64_t id = layer.id;
    ImGui::SetDragDropPayload(kLayerDragPayload, &id, sizeof id);
    ImGui::TextUnformatted(icon_glyph::kDragHandle);
    ImGui::EndDragDropSource();
  }
}

void switches(App& app, Layer& layer, float row_top) {
  next_on_row(row_top, kIconButtonSide);
  if (icon_button("visibility", false,
                  layer.visible ? icon_glyph::kVisible : icon_glyph::kHidden)) {
    layer.visible = !layer.visible;
  }
  app.widget_trace.record_item(part_label("visibility", layer.id));
  show_hover_text(app, kVisibilityHover.get());

  next_on_row(row_top, kIconButtonSide);
  if (icon_button("lock", layer.locked,
                  layer.locked ? icon_glyph::kLocked : icon_glyph::kUnlocked)) {
    layer.locked = !layer.locked;
  }
  app.widget_trace.record_item(part_label("lock", layer.id));
  show_hover_text(app, kLockHover.get());

  // Marks only: these locks are changed in the active-layer section.
  if (layer.lock_position) {
    next_on_row(row_top, kIconButtonSide);
    icon_button("position_lock", true, icon_glyph::kPositionLocked);
    app.widget_trace.record_item(part_label("position_lock", layer.id));
    show_hover_text(app, kPositionLockHover.get());
  }
  if (layer.lock_alpha) {
    next_on_row(row_top, kIconButtonSide);
    icon_button("alpha_lock", true, icon_glyph::kAlphaLocked);
    app.widget_trace.record_item(part_label("alpha_lock", layer.id));
    show_hover_text(app, kAlphaLockHover.get());
  }
}

void color_tag(App& app, Layer& layer, float row_top) {
  next_on_row(row_top, kColorTagSide);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID was_open_key = ImGui::GetID("tag_was_open");
  const bool clicked = ImGui::InvisibleButton("tag", ImVec2(kColorTagSide, kColorTagSide));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (layer.color_tag) draw->AddRectFilled(min, max, opaque(*layer.color_tag), 3.0f);
  draw->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), 3.0f, 0,
                std::max(ImGui::GetStyle().FrameBorderSize, 1.0f));
  app.widget_trace.record_item(part_label("tag", layer.id));
  show_hover_text(app, kColorTagHover.get());
  // The press already closes an open popup (a click outside it) at the end
  // of its frame: whether the click reopens it is decided at the press.
  if (ImGui::IsItemActivated()) storage->SetBool(was_open_key, ImGui::IsPopupOpen(kColorTagPopup));
  if (clicked && !storage->GetBool(was_open_key)) ImGui::OpenPopup(kColorTagPopup);

  // Below the square, moved left as far as needed to stay in the window:
  // the panel lies on the window's right edge.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float popup_width =
      static_cast<float>(color_tag_palette().size()) * (kSwatchSide + style.ItemSpacing.x) +
      button_width(kNoColorTag.get()) + 2.0f * style.WindowPadding.x;
  const float right_limit = ImGui::GetIO().DisplaySize.x - popup_width;
  ImGui::SetNextWindowPos(ImVec2(std::max(std::min(min.x, right_limit), 0.0f), max.y));
  if (ImGui::BeginPopup(kColorTagPopup)) {
    // Without keyboard navigation the toolkit leaves Escape to us.
    if (escape_pressed() || show_color_tag_picker(app, layer.color_tag)) {
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

void thumbnail(App& app, const Layer& layer, const TextureInfo& texture, float row_top) {
  if (texture.width == 0 || texture.height == 0) return;
  const float scale = std::min(kThumbnailBox / static_cast<float>(texture.width),
                               kThumbnailBox / static_cast<float>(texture.height));
  const ImVec2 size(static_cast<float>(texture.width) * scale,
                    static_cast<float>(texture.height) * scale);
  next_on_row(row_top, size.y);
  // The pixels are premultiplied; the renderer blends straight alpha.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  begin_premultiplied_draws(draw);
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture.handle)), size);
  end_premultiplied_draws(draw);
  app.widget_trace.record_item(part_label("thumbnail", layer.id));
}

void rename_field(App& app, const Layer& layer, std::string& text, float row_top,
                  LayerPanelRequests& reports) {
  next_on_row(row_top, ImGui::GetFrameHeight());
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID focused_key = ImGui::GetID("rename_focused");
  // Only in its first frame, or it would take the focus back every frame.
  if (!storage->GetBool(focused_key)) {
    ImGui::SetKeyboardFocusHere();
    storage->SetBool(focused_key, true);
  }
  // Never past the row: the toolkit would scroll the panel sideways to show
  // a focused field that sticks out, and the whole panel would shift.
  const float room = ImGui::GetContentRegionAvail().x - kDropZoneMargin;
  ImGui::SetNextItemWidth(std::max(std::min(kRenameFieldWidth, room), 1.0f));
  keep_typing_for_field(ImGui::GetID("##rename"));
  ImGui::InputText("##rename", &text);
  app.widget_trace.record_item(part_label("rename", layer.id));
  // Enter or a click elsewhere takes the name; Escape leaves the field
  // without it, even while a job holds the document.
  if (ImGui::IsItemDeactivated()) {
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    (escape ? reports.rename_abandon : reports.rename_commit) = true;
  }
}

void name_label(App& app, const LayerRowInputs& row, float row_top, LayerPanelRequests& reports) {
  const Layer& layer = row.layer;
  ImGui::GetStateStorage()->SetBool(ImGui::GetID("rename_focused"), false);
  next_on_row(row_top, kLayerRowHeight);
  const std::string label = layer_row_label(layer);
  const bool selected = row.active || app.picked_layers.contains(layer.id);
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
  // The rest of the row, inside the drop zone's margin; the toolkit widens a
  // selectable's highlight by half the item spacing on each side.
  const float width = std::max(ImGui::GetContentRegionAvail().x - kDropZoneMargin -
                                   ImGui::GetStyle().ItemSpacing.x * 0.5f,
                               1.0f);
  const std::string shown = fitted_layer_row_label(layer, width, user_text_width);
  // The id is the layer's (pushed around the row), never its name.
  const bool clicked = user_text_selectable("name", shown, selected,
                                            ImGuiSelectableFlags_AllowDoubleClick, width,
                                            kLayerRowHeight);
  ImGui::PopStyleVar();
  let_touch_drag_scroll_through(app);
  app.widget_trace.record_item(label);
  if (shown == label) {
    show_hover_text(app, kNameHover.get());
  } else {
    show_hover_text(app, label + "\n" + kNameHover.get());
  }
  if (!clicked) return;
  // Both clicks of a double click report a click; the second also starts
  // the rename.
  reports.name_click = NameClick{row.index, layer.id};
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
    reports.rename_start = RenameStart{layer.id, layer.name};
  }
}

}  // namespace

const std::array<Rgb, 8>& color_tag_palette() {
  static constexpr std::array<Rgb, 8> kPalette{{{237, 85, 101},
                                                {242, 153, 74},
                                                {235, 210, 80},
                                                {95, 191, 128},
                                                {90, 170, 220},
                                                {154, 120, 219},
                                                {200, 200, 200},
                                                {60, 60, 60}}};
  return kPalette;
}

bool show_color_tag_picker(App& app, std::optional<Rgb>& color_tag) {
  bool changed = false;
  const std::array<Rgb, 8>& palette = color_tag_palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const std::string label = "swatch:" + std::to_string(i + 1);
    if (ImGui::InvisibleButton(label.c_str(), ImVec2(kSwatchSide, kSwatchSide))) {
      color_tag = palette[i];
      changed = true;
    }
    ImGui::GetWindowDrawList()->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                              opaque(palette[i]), 3.0f);
    app.widget_trace.record_item(label);
  }
  ImGui::SameLine();
  if (ImGui::Button(kNoColorTag.get())) {
    color_tag.reset();
    changed = true;
  }
  app.widget_trace.record_item(kNoColorTag.get());
  return changed;
}

void show_layer_row(App& app, const LayerRowInputs& row, LayerPanelRequests& reports) {
  Layer& layer = row.layer;
  ImGui::PushID(static_cast<int>(layer.id));
  ImGui::PushID(static_cast<int>(layer.id >> 32));
  const float row_top = ImGui::GetCursorPosY();
  if (layer.group) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kGroupIndent);
  drag_handle(app, layer);
  switches(app, layer, row_top);
  color_tag(app, layer, row_top);
  if (row.thumbnail) thumbnail(app, layer, *row.thumbnail, row_top);
  LayerRename& rename = app.layer_rename;
  if (rename.text && rename.layer_id == layer.id) {
    rename_field(app, layer, *rename.text, row_top, reports);
  } else {
    name_label(app, row, row_top, reports);
  }
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace morv
