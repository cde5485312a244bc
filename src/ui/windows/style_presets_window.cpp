/*
 * Draws the style preset window: a name field with Save, a row per stored preset, and Close. Save
 * acts at once, before the list is read, while the rows only note the index of a clicked Apply or
 * Delete. Those requests run after the last row, against a copy of app.style_presets taken before
 * the rows, so their indices stay valid whatever the actions do to the real list.
 */
#include "ui/windows/style_presets_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/style_preset_actions.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/body_widgets.hpp"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 300.0f;
constexpr float kNameFieldWidth = 160.0f;
constexpr float kSwatchSize = 16.0f;
constexpr float kSwatchRounding = 3.0f;

// Adds the preset's name to a trace label, as in "swatch Red", so that records of different rows
// can be told apart.
std::string with_name(std::string_view label, std::string_view name) {
  std::string record(label);
  record += ' ';
  record += name;
  return record;
}

// A framed widget's height, with the square centred in it, so that the row's
// text and buttons keep their usual line.
void swatch(App& app, const StylePreset& preset) {
  // The position is read before Dummy, which reserves the space and moves the cursor on. The draw
  // list takes screen coordinates and doesn't move the cursor itself.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kSwatchSize, ImGui::GetFrameHeight()));
  // Half the spare height goes above the square: a frame height of 24 leaves 8, so it starts 4
  // pixels down.
  const ImVec2 min(pos.x, pos.y + (ImGui::GetFrameHeight() - kSwatchSize) * 0.5f);
  const ImVec2 max(min.x + kSwatchSize, min.y + kSwatchSize);
  const Rgba c = preset.color;
  ImGui::GetWindowDrawList()->AddRectFilled(min, max, IM_COL32(c[0], c[1], c[2], c[3]),
                                            kSwatchRounding);
  app.widget_trace.record_rect(with_name("swatch", preset.name), min.x, min.y, max.x, max.y);
}

// The widest name plus one item spacing, so that the Apply buttons line up; an empty list gives
// just the spacing.
float name_column_width(const std::vector<StylePreset>& presets) {
  float widest = 0.0f;
  for (const StylePreset& p : presets) widest = std::max(widest, text_width(p.name));
  return widest + ImGui::GetStyle().ItemSpacing.x;
}

}  // namespace

void show_style_preset_save(App& app) {
  // The group makes the field and the button count as one item for ImGui, so the hover text after
  // EndGroup can cover the whole row.
  ImGui::BeginGroup();
  ImGui::SetNextItemWidth(kNameFieldWidth);
  const std::string hint = icon_text(tr("Nom du preset", "Preset name"));
  // The field edits the app's string in place, so the typed name persists between frames and is
  // there when Save is clicked.
  ImGui::InputTextWithHint("##style_name", hint.c_str(), &app.style_preset_name_input);
  app.widget_trace.record_item("style_name");
  ImGui::SameLine();
  const std::string_view save = tr("Enregistrer", "Save");
  if (body_button(app, save, save)) save_style_preset(app);
  ImGui::EndGroup();
  show_row_hover_text(app, tr("Enregistre le style (couleur, épaisseur, remplissage, dégradé) de "
                              "l'élément sélectionné",
                              "Saves the style (color, width, fill, gradient) of the selected "
                              "element"));
}

void show_style_preset_row(App& app, size_t index, const StylePreset& preset,
                           float name_column, std::optional<size_t>& pending_apply,
                           std::optional<size_t>& pending_delete) {
  // Button labels repeat from row to row, so the index separates their ids; names would not do if
  // two presets shared one.
  ImGui::PushID(static_cast<int>(index));
  swatch(app, preset);
  ImGui::SameLine();
  // Taken after the swatch, so the name column is counted from where the name begins rather than
  // from the row's left edge.
  const float name_start = ImGui::GetCursorPosX();
  body_text(app, preset.name);
  ImGui::SameLine(name_start + name_column);
  const std::string_view apply = tr("Appliquer", "Apply");
  if (body_button(app, apply, with_name(apply, preset.name))) pending_apply = index;
  ImGui::SameLine();
  if (body_button(app, "🗑", with_name("🗑", preset.name))) pending_delete = index;
  show_hover_text(app, tr("Supprimer", "Delete"));
  ImGui::PopID();
}

void style_presets_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  show_style_preset_save(app);
  horizontal_separator();

  std::optional<size_t> pending_style_apply;
  std::optional<size_t> pending_style_delete;
  // A copy: the requests act on the list as the frame began, after all rows.
  const std::vector<StylePreset> presets = app.style_presets;
  if (presets.empty()) {
    body_text(app, tr("Aucun preset enregistré pour l'instant.", "No presets saved yet."));
  }
  const float name_column = name_column_width(presets);
  for (size_t i = 0; i < presets.size(); ++i) {
    show_style_preset_row(app, i, presets[i], name_column, pending_style_apply,
                          pending_style_delete);
  }
  // Apply is handled before Delete, and both read the copy, so neither index can point at a preset
  // that has shifted.
  if (pending_style_apply) apply_style_preset(app, presets[*pending_style_apply]);
  // Deletion goes by name, not by index, and the name comes from the copy, so it stays alive while
  // the app's list is being changed.
  if (pending_style_delete) delete_style_presets_named(app, presets[*pending_style_delete].name);

  horizontal_separator();
  const std::string_view close = tr("Fermer", "Close");
  if (body_button(app, close, close)) app.style_presets_open = false;
}

}  // namespace morv
