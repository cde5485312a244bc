/*
 * Draws the Brush library's body: saving and importing presets, the built-in list, the saved list
 * and the custom stamp. Save, import and stamp buttons act at once. The preset rows only fill two
 * optionals, one with a preset to apply and one with a name to delete, and brush_library_window
 * acts on them after both lists are drawn. The saved rows come from a copy of app.brush_presets,
 * and one name column, measured over both lists, lines up their buttons.
 */
#include "ui/windows/brush_library_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/brush_actions.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "prefs/builtin_brush_presets.hpp"
#include "ui/body_widgets.hpp"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 320.0f;
constexpr float kNameFieldWidth = 140.0f;

// Builds the trace name of a row's button: "Apply" and "Ink" give "Apply Ink".
std::string with_name(std::string_view label, std::string_view name) {
  std::string record(label);
  record += ' ';
  record += name;
  return record;
}

// The name, then the rest of the row from `name_column` on (window
// coordinates), so that the buttons of all rows line up.
void name_cell(App& app, const BrushPreset& preset, float name_column) {
  const float start = ImGui::GetCursorPosX();
  body_text(app, preset.name);
  // SameLine with an offset counts from the window's left edge, not from the row, so the row's
  // start is added: start 8 and column 120 put the button at 128.
  ImGui::SameLine(start + name_column);
}

// The widest name of both lists plus the gap between widgets.
float name_column_width(const std::vector<BrushPreset>& builtins,
                        const std::vector<BrushPreset>& saved) {
  float widest = 0.0f;
  // Both lists are measured together so that the two sections share one column.
  for (const auto* list : {&builtins, &saved}) {
    for (const BrushPreset& p : *list) widest = std::max(widest, text_width(p.name));
  }
  return widest + ImGui::GetStyle().ItemSpacing.x;
}

// "Apply" repeats on every row: the row's id keeps the buttons apart, and
// the trace names each by its row.
bool apply_button(App& app, size_t index, const BrushPreset& preset) {
  const std::string_view apply = tr("Appliquer", "Apply");
  ImGui::PushID(static_cast<int>(index));
  const bool clicked = body_button(app, apply, with_name(apply, preset.name));
  ImGui::PopID();
  return clicked;
}

}  // namespace

void show_brush_save_import(App& app) {
  // The group makes the whole row one item for ImGui, so the hover text after EndGroup can belong
  // to the row rather than to its last button.
  ImGui::BeginGroup();
  ImGui::SetNextItemWidth(kNameFieldWidth);
  const std::string hint = icon_text(tr("Nom du pinceau", "Brush name"));
  // The imgui_stdlib overload edits the std::string in place, growing it as needed, so the app's
  // field holds the typed name before the Save button is tested.
  ImGui::InputTextWithHint("##brush_name", hint.c_str(), &app.brush_preset_name_input);
  app.widget_trace.record_item("brush_name");
  ImGui::SameLine();
  const std::string_view save = tr("Enregistrer", "Save");
  if (body_button(app, save, save)) save_brush_preset(app);
  ImGui::SameLine();
  const std::string_view import = tr("Importer…", "Import…");
  // The button comes first in the condition so that it is drawn even without dialogs; a click then
  // does nothing.
  if (body_button(app, import, import) && app.file_dialogs) {
    import_brush_presets(app, *app.file_dialogs);
  }
  ImGui::EndGroup();
  show_row_hover_text(app, tr("Enregistre l'épaisseur, la dureté, la stabilisation et la "
                              "pression courantes",
                              "Saves the current width, hardness, stabilization and pressure"));
}

void show_builtin_brush_row(App& app, size_t index, const BrushPreset& preset,
                            float name_column, std::optional<BrushPreset>& pending_apply) {
  name_cell(app, preset, name_column);
  // Stores a copy instead of applying at once. A later row clicked in the same frame would replace
  // it.
  if (apply_button(app, index, preset)) pending_apply = preset;
}

void show_user_brush_row(App& app, size_t index, const BrushPreset& preset, float name_column,
                         std::optional<BrushPreset>& pending_apply,
                         std::optional<std::string>& pending_delete) {
  name_cell(app, preset, name_column);
  if (apply_button(app, index, preset)) pending_apply = preset;
  // The same index as in apply_button is enough, as the labels differ; the "builtin" and "saved"
  // ids pushed around the loops separate rows of equal index in the two lists.
  ImGui::PushID(static_cast<int>(index));
  ImGui::SameLine();
  // The request is a name, not a position, so two rows with the same name ask for the same thing.
  if (body_button(app, "🗑", with_name("🗑", preset.name))) pending_delete = preset.name;
  show_hover_text(app, tr("Supprimer", "Delete"));
  ImGui::PopID();
}

void show_brush_stamp_import(App& app) {
  ImGui::BeginGroup();
  const std::string_view import =
      tr("Importer une image comme brosse…", "Import an image as brush…");
  if (body_button(app, import, import) && app.file_dialogs) {
    import_brush_stamp(app, *app.file_dialogs);
  }
  // Tested after the import call, so the button follows the stamp's state as that call left it.
  if (app.brush_stamp) {
    ImGui::SameLine();
    const std::string_view remove = tr("Retirer", "Remove");
    if (body_button(app, remove, remove)) remove_brush_stamp(app);
  }
  ImGui::EndGroup();
  show_row_hover_text(app, tr("Luminance de l'image = couverture, remplace la formule de "
                              "couverture circulaire",
                              "Image luminance = coverage, replaces the circular coverage "
                              "formula"));
}

void brush_library_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  show_brush_save_import(app);

  std::optional<BrushPreset> pending_brush_apply;
  std::optional<std::string> pending_brush_delete;
  const std::vector<BrushPreset> builtins = builtin_brush_presets();
  // A copy: the requests change the list only after every row is drawn.
  const std::vector<BrushPreset> saved = app.brush_presets;
  // Needs both complete lists, so it is computed before the first row is drawn.
  const float name_column = name_column_width(builtins, saved);

  horizontal_separator();
  body_text(app, tr("Préréglages fournis :", "Built-in presets:"));
  ImGui::PushID("builtin");
  for (size_t i = 0; i < builtins.size(); ++i) {
    show_builtin_brush_row(app, i, builtins[i], name_column, pending_brush_apply);
  }
  ImGui::PopID();

  horizontal_separator();
  body_text(app, tr("Tes pinceaux :", "Your brushes:"));
  // With an empty list this line stands in for the rows, and the loop below does nothing.
  if (saved.empty()) {
    body_text(app, tr("Aucun pinceau enregistré pour l'instant.", "No brush saved yet."));
  }
  ImGui::PushID("saved");
  for (size_t i = 0; i < saved.size(); ++i) {
    show_user_brush_row(app, i, saved[i], name_column, pending_brush_apply,
                        pending_brush_delete);
  }
  ImGui::PopID();
  // Applying comes before deleting, and both work from copies held in this function, so neither
  // depends on the drawn row still existing in app.brush_presets.
  if (pending_brush_apply) apply_brush_preset(app, *pending_brush_apply);
  if (pending_brush_delete) delete_brush_presets_named(app, *pending_brush_delete);

  horizontal_separator();
  body_text(app, tr("Tampon personnalisé (Pinceau pixel) :", "Custom stamp (Pixel brush):"));
  show_brush_stamp_import(app);
  horizontal_separator();
  const std::string_view close = tr("Fermer", "Close");
  // Only clears the flag; the body has already been drawn in full for this frame.
  if (body_button(app, close, close)) app.brush_library_open = false;
}

}  // namespace morv
