// Sections: the swatch · the colour field · the brush kinds · the palette ·
// show_color_and_stroke_controls.
#include "ui/toolbar/color_controls.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/pointer_tracker.hpp"
#include "app/commands/color_choice.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "platform/gui/repaint.hpp"
#include "ui/fonts.hpp"
#include "ui/toolbar/bar_row.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr std::array<Rgb, 10> kQuickColors{{{20, 20, 30},
                                             {240, 240, 240},
                                             {220, 40, 40},
                                             {240, 140, 30},
                                             {240, 210, 40},
                                             {60, 180, 75},
                                             {40, 110, 220},
                                             {130, 60, 200},
                                             {150, 90, 50},
                                             {130, 130, 140}}};
constexpr const char* kBrushKindPopup = "brush_kinds";

// A finger held on the swatch as long as a long touch on the canvas counts as
// a secondary click; the release that ends it is then no primary click.
void long_touch(App& app, SwatchResponse& r) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID sent_key = ImGui::GetID("long_touch_sent");
  if (!ImGui::IsItemActive()) {
    if (r.clicked && storage->GetBool(sent_key)) r.clicked = false;
    storage->SetBool(sent_key, false);
    return;
  }
  if (!app.tool_options.touch_pointer || storage->GetBool(sent_key)) return;
  const double held = ImGui::GetIO().MouseDownDuration[0];
  if (held >= PointerTracker::kLongTouchSeconds) {
    r.secondary_clicked = true;
    storage->SetBool(sent_key, true);
  } else {
    // A finger held still sends no events: wake up when the time is reached.
    request_repaint_after(PointerTracker::kLongTouchSeconds - held);
  }
}

std::string swatch_name(const char* kind, size_t index) {
  return std::string("swatch:") + kind + ":" + std::to_string(index);
}

}  // namespace

SwatchResponse color_swatch_button(BarRow& row, const char* name, Rgb color) {
  row.place(kSwatchSize);
  SwatchResponse r;
  ImGui::PushID(name);
  r.clicked = ImGui::InvisibleButton("swatch", ImVec2(kSwatchSize, kSwatchSize));
  r.hovered = ImGui::IsItemHovered();
  r.secondary_clicked = r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  long_touch(row.app(), r);
  ImGui::PopID();
  row.app().widget_trace.record_item(name);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(min, max, IM_COL32(color[0], color[1], color[2], 255), 4.0f);
  if (r.hovered) {
    draw->AddRect(min, max, IM_COL32(80, 80, 80, 255), 4.0f, 0, 2.0f);
  } else {
    draw->AddRect(min, max, IM_COL32(170, 170, 170, 255), 4.0f, 0, 1.0f);
  }
  return r;
}

float hex_color_field_width() {
  return colour_button_width() + ImGui::GetStyle().ItemSpacing.x + kHexFieldWidth;
}

void hex_color_field(BarRow& row) {
  App& app = row.app();
  row.color_button("color", app.current_color);
  std::string& text = app.tool_options.hex_color_text;
  // The toolkit owns the text of an active field: it is rewritten only in
  // frames that follow one where the field was not active.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID active_key = ImGui::GetID("hex_was_active");
  const bool was_active = storage->GetBool(active_key);
  if (!was_active) text = canonical_hex_text(app.current_color);
  row.place(kHexFieldWidth);
  ImGui::SetNextItemWidth(kHexFieldWidth);
  ImFont* mono = mono_font();
  if (mono) ImGui::PushFont(mono);
  // The field's first active frame selects the whole text, so a new colour
  // is typed over the old.
  bool select_all = !was_active;
  const auto select = [](ImGuiInputTextCallbackData* data) {
    bool* pending = static_cast<bool*>(data->UserData);
    if (*pending) data->SelectAll();
    *pending = false;
    return 0;
  };
  const bool edited = ImGui::InputTextWithHint("###hex", "#RRGGBB", &text,
                                               ImGuiInputTextFlags_CallbackAlways, select,
                                               &select_all);
  if (mono) ImGui::PopFont();
  app.widget_trace.record_item("hex");
  // Tab lets go of the field as Enter does: the bar's windows take no
  // keyboard navigation, so the toolkit would keep the field and drop the key.
  if (ImGui::IsItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false)) {
    ImGui::ClearActiveID();
  }
  storage->SetBool(active_key, ImGui::IsItemActive());
  if (!edited) return;
  // The colour follows the typing, character by character.
  if (const auto color = parse_hex_color(text)) app.current_color = *color;
}

void show_brush_kind_list(App& app) {
  for (const BrushKind& kind : kBrushKinds) {
    const char* label = tr(kind.fr, kind.en).data();
    const std::string id = std::string(label) + "###" + kind.en;
    if (ImGui::Button(id.c_str())) {
      apply_brush_kind(app, kind);
      ImGui::CloseCurrentPopup();
    }
    app.widget_trace.record_item(label);
  }
}

namespace {

void brush_kind_menu(BarRow& row) {
  App& app = row.app();
  if (row.button("Style", "style")) ImGui::OpenPopup(kBrushKindPopup);
  row.hover(tr("Presets de pinceau", "Brush presets"));
  if (ImGui::BeginPopup(kBrushKindPopup)) {
    close_popup_on_escape();
    show_brush_kind_list(app);
    ImGui::EndPopup();
  }
}

void quick_and_recent_colors(BarRow& row) {
  App& app = row.app();
  row.separator();
  for (size_t i = 0; i < kQuickColors.size(); ++i) {
    if (color_swatch_button(row, swatch_name("quick", i).c_str(), kQuickColors[i]).clicked) {
      set_rgb(app.current_color, kQuickColors[i]);
    }
  }
  if (app.recent_colors.empty()) return;
  row.separator();
  row.label(tr("Récentes :", "Recent:"), kSwatchSize);
  const std::vector<Rgb> recent = app.recent_colors;
  for (size_t i = 0; i < recent.size(); ++i) {
    if (color_swatch_button(row, swatch_name("recent", i).c_str(), recent[i]).clicked) {
      set_rgb(app.current_color, recent[i]);
    }
  }
}

void palette_colors(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.label(tr("Palette :", "Palette:"), kSwatchSize);
  std::optional<size_t> remove;
  const std::vector<Rgb> palette = app.palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const SwatchResponse r = color_swatch_button(row, swatch_name("palette", i).c_str(), palette[i]);
    row.hover(tr("Clic : sélectionner · clic droit : retirer",
                 "Click: select · right-click: remove"));
    if (r.clicked) set_rgb(app.current_color, palette[i]);
    if (r.secondary_clicked) remove = i;
  }
  if (remove) remove_palette_color(app, *remove);

  const float add_width = std::max(kSwatchSize, button_width("+"));
  row.place(add_width);
  const bool add = ImGui::Button("+###palette_add", ImVec2(add_width, 0.0f));
  app.widget_trace.record_item("+");
  row.hover(tr("Ajouter la couleur courante à la palette", "Add current color to palette"));
  if (add) add_palette_color(app, {app.current_color[0], app.current_color[1], app.current_color[2]});

  if (row.button(tr("Extraire d'une image", "Extract from image"), "extract")) {
    extract_palette_colors(app);
  }
  row.hover(tr("Sélectionne une image (outil Sélection) puis extrait ses couleurs dominantes",
               "Select an image (Select tool), then extract its dominant colors"));
}

}  // namespace

void show_color_and_stroke_controls(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.label(tr("Couleur :", "Color:"), hex_color_field_width());
  hex_color_field(row);

  row.label(tr("Opacité :", "Opacity:"), kBarSliderWidth);
  // Shows an alpha of 0 set by the field or the picker; only a move of the
  // slider writes, and then at least 1.
  int32_t alpha = app.current_color[3];
  if (row.slider("opacity", alpha, 1, 255)) {
    app.current_color[3] = static_cast<uint8_t>(std::clamp(alpha, 1, 255));
  }
  brush_kind_menu(row);
  quick_and_recent_colors(row);
  palette_colors(row);

  row.separator();
  row.label(tr("Pression", "Pressure"), kBarSliderWidth);
  row.slider("pressure", app.pressure_strength, 0.0f, 1.0f, "%.2f");
  row.hover(tr("Intensité de la pression simulée (vitesse → épaisseur)",
               "Simulated pressure strength (speed → thickness)"));
  row.separator();
  row.label(tr("Stabilisation", "Stabilization"), kBarSliderWidth);
  row.slider("stabilization", app.stabilization, 0.0f, 1.0f, "%.2f");
  row.hover(tr("Lisse le tracé (plus haut = plus lisse, mais plus de délai)",
               "Smooths the stroke (higher = smoother, but more lag)"));
}

}  // namespace morv
