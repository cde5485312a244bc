// Sections: the font picker · the controls, in the bar's order.
#include "ui/toolbar/text_options.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/text_style.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "platform/os/font_database.hpp"
#include "render/text/font_registry.hpp"
#include "ui/icon_text.hpp"
#include "ui/toolbar/bar_row.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// Without a font registry the list is empty and the picker offers the built-in entry alone.
std::vector<std::string> installed_families(const App& app) {
  if (!app.font_registry) return {};
  return font_family_list(*app.font_registry);
}

// Counts faces, whereas the picker lists families, so this number need not match the number of
// rows.
size_t installed_faces(const App& app) {
  return app.font_registry ? app.font_registry->database().face_count() : 0;
}

}  // namespace

// Draws the rows and applies at most one pick after the loop. The views in `rows` must stay valid
// for the whole call, as they own no text.
bool show_font_list(App& app, const std::vector<std::string_view>& rows) {
  // Held back until the loop ends, because each row compares itself with the current family, which
  // a pick changes.
  std::optional<std::string> picked;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A string_view need not end in a null character, which ImGui expects of a label, hence the
    // copy.
    const std::string name(rows[i]);
    // The index keeps the ids apart even if two rows show the same name.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(name.c_str(), app.system_font_family == name)) picked = name;
    ImGui::PopID();
    app.widget_trace.record_item(name);
  }
  if (!picked) return false;
  pick_font_family(app, std::move(picked));
  return true;
}

// Must be called between BeginCombo and EndCombo, since it draws into the open popup and may close
// it.
void font_picker_popup(App& app) {
  // data() drops the length, so this relies on tr returning a view of a whole, null-terminated
  // literal.
  const char* builtin = tr("(intégrée : Sans/Mono)", "(built-in: Sans/Mono)").data();
  // ImGui takes the id from "###" onwards, so the entry keeps its identity when the language
  // changes its visible text.
  const std::string id = std::string(builtin) + "###builtin";
  if (ImGui::Selectable(id.c_str(), !app.system_font_family.has_value())) {
    pick_font_family(app, std::nullopt);
  }
  app.widget_trace.record_item(builtin);
  // Rebuilt in every frame the popup is open, and only then.
  const std::vector<std::string> families = installed_families(app);
  // The rows are views, so `families` has to outlive their use below.
  const auto rows = visible_font_rows(families, app.tool_options.font_filter);
  // Leaving here is fine for ImGui's nesting, as the child region has not been opened yet.
  if (rows.empty()) return;
  // One line per row plus one item spacing, capped by the maximum below. With 20 point lines and a
  // spacing of 4, five rows give 104 points, while thirty would give 604 and are cut to 220 with
  // scrolling.
  const float height = static_cast<float>(rows.size()) * ImGui::GetTextLineHeightWithSpacing() +
                       ImGui::GetStyle().ItemSpacing.y;
  ImGui::BeginChild("font_list", ImVec2(0.0f, std::min(height, kFontListMaxHeight)), false);
  const bool picked = show_font_list(app, rows);
  // ImGui wants EndChild whatever BeginChild returned, so the result of the pick is kept and acted
  // on afterwards.
  ImGui::EndChild();
  // A row inside the scroll area does not close the popup by itself.
  if (picked) ImGui::CloseCurrentPopup();
}

namespace {

// Writes the new style straight into the App and marks the touched fields in `changes`, which
// show_text_options hands on at the end of the row.
void size_and_face(BarRow& row, TextStyleChanges& changes) {
  App& app = row.app();
  row.label(tr("Taille :", "Size:"), kBarSliderWidth);
  // The size is for new text only: it never restyles.
  row.slider("text_size", app.text_size, 8.0f, 200.0f, "%.0f");
  row.separator();
  row.label(tr("Police :", "Font:"), text_width("Sans"));
  for (const auto& [font, name] :
       {std::pair{TextFont::Proportional, "Sans"}, std::pair{TextFont::Monospace, "Mono"}}) {
    // A click on the face already in use is filtered out by the second test, so it does not mark a
    // change. Bold and italic below need no such test, since a click on them flips the value.
    if (row.selectable(name, name, app.text_font == font) && app.text_font != font) {
      app.text_font = font;
      changes.mark(TextStyleField::Font);
    }
  }
  if (row.selectable("𝐆", "bold", app.text_bold)) {
    app.text_bold = !app.text_bold;
    changes.mark(TextStyleField::Bold);
  }
  row.hover(tr("Gras", "Bold"));
  if (row.selectable("𝐼", "italic", app.text_italic)) {
    app.text_italic = !app.text_italic;
    changes.mark(TextStyleField::Italic);
  }
  row.hover(tr("Italique — effectif avec une police système disposant d'une variante italique",
               "Italic — effective with a system font that has an italic variant"));
}

void spacing(BarRow& row, TextStyleChanges& changes) {
  App& app = row.app();
  row.separator();
  row.label(tr("Interligne :", "Line height:"), kBarSliderWidth);
  if (row.slider("line_height", app.text_line_height, 0.8f, 3.0f, "%.2f")) {
    changes.mark(TextStyleField::LineHeight);
  }
  row.hover(tr("Espacement vertical entre les lignes, en multiple de la taille",
               "Vertical spacing between lines, as a multiple of the size"));
  // Negative values draw the characters closer together, down to -2; 0 adds nothing.
  row.label(tr("Espacement :", "Tracking:"), kBarSliderWidth);
  if (row.slider("tracking", app.text_letter_spacing, -2.0f, 20.0f, "%.1f")) {
    changes.mark(TextStyleField::Tracking);
  }
  row.hover(tr("Espacement additionnel entre caractères (px document)",
               "Extra spacing between characters (document px)"));
}

// Takes no `changes`: a pick is applied by pick_font_family inside the popup, not by the restyle
// at the end of the row.
void system_font(BarRow& row) {
  App& app = row.app();
  row.separator();
  // The label, the filter and the list stay on one line.
  row.label(tr("Police système :", "System font:"),
            kFontFilterWidth + ImGui::GetStyle().ItemSpacing.x + kFontComboWidth);
  // Raw ImGui widgets bypass the row's own drawing calls, so their space is requested first, with
  // the same width that the widget then gets.
  row.place(kFontFilterWidth);
  ImGui::SetNextItemWidth(kFontFilterWidth);
  const std::string hint = icon_text(tr("Filtrer…", "Filter…"));
  ImGui::InputTextWithHint("###font_filter", hint.c_str(), &app.tool_options.font_filter);
  app.widget_trace.record_item("font_filter");

  row.place(kFontComboWidth);
  // Read before the combo is drawn, because drawing moves the cursor; the trace rectangle below is
  // built from this corner.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string preview = app.system_font_family
                                  ? *app.system_font_family
                                  : std::string(tr("(intégrée)", "(built-in)"));
  ImGui::SetNextItemWidth(kFontComboWidth);
  // The popup's own height limit is the list's; the combo's must not cut it.
  const bool open = ImGui::BeginCombo("###font_combo", preview.c_str(), ImGuiComboFlags_HeightLargest);
  app.widget_trace.record_rect("font_combo", at.x, at.y, at.x + kFontComboWidth,
                               at.y + ImGui::GetFrameHeight());
  if (open) close_popup_on_escape();
  // EndCombo may be called only when BeginCombo returned true, so the closed case leaves here
  // after adding its hover text.
  if (!open) {
    row.hover(std::to_string(installed_faces(app)) + " " +
              std::string(tr("polices détectées sur cet ordinateur",
                             "fonts detected on this computer")));
    return;
  }
  font_picker_popup(app);
  ImGui::EndCombo();
}

void align_and_colour(BarRow& row, TextStyleChanges& changes) {
  App& app = row.app();
  row.separator();
  row.label(tr("Aligner :", "Align:"), text_width("⬅"));
  for (const auto& [align, glyph, id] : {std::tuple{TextAlign::Left, "⬅", "align_left"},
                                         std::tuple{TextAlign::Center, "⬌", "align_center"},
                                         std::tuple{TextAlign::Right, "➡", "align_right"}}) {
    if (row.selectable(glyph, id, app.text_align == align) && app.text_align != align) {
      app.text_align = align;
      changes.mark(TextStyleField::Align);
    }
  }
  row.separator();
  row.label(tr("Texte :", "Text:"), colour_button_width());
  // Edits the App's current colour itself, whereas the outline and the shadow have colours of
  // their own.
  if (row.color_button("color", app.current_color)) changes.mark(TextStyleField::Color);
  row.separator();
  row.label(tr("Contour :", "Outline:"), kBarSliderWidth);
  if (row.slider("outline", app.text_outline_width, 0.0f, 8.0f, "%.1f")) {
    changes.mark(TextStyleField::OutlineWidth);
  }
  // Tested after the slider, so the colour button disappears in the frame the width reaches 0 and
  // returns once it is above 0.
  if (app.text_outline_width > 0.0f && row.color_button("outline_color", app.text_outline_color)) {
    changes.mark(TextStyleField::OutlineColor);
  }
}

void shadow(BarRow& row, TextStyleChanges& changes) {
  App& app = row.app();
  row.separator();
  // The optional itself is the on/off state, so the checkbox edits a local copy and the helper
  // makes the real change.
  bool on = app.text_shadow.has_value();
  if (row.checkbox(tr("Ombre", "Shadow"), "shadow", on)) {
    set_text_shadow_enabled(app, on);
    changes.mark(TextStyleField::Shadow);
  }
  // Checked again after the checkbox, which may just have switched the shadow off; the controls
  // below dereference it.
  if (!app.text_shadow) return;
  row.label(tr("Décalage", "Offset"), kBarDragWidth);
  bool changed = row.drag("shadow_x", app.text_shadow->offset.x, 0.5f, "%.1f");
  // Joined with |= so that the control is drawn even when an earlier one has changed; a
  // short-circuiting || would skip it for that frame.
  changed |= row.drag("shadow_y", app.text_shadow->offset.y, 0.5f, "%.1f");
  changed |= row.color_button("shadow_color", app.text_shadow->color);
  if (changed) changes.mark(TextStyleField::Shadow);
}

// Follows the same pattern as shadow: the optional is the switch, and its fields are edited in
// place once it holds a value.
void arc(BarRow& row, TextStyleChanges& changes) {
  App& app = row.app();
  row.separator();
  bool on = app.text_arc.has_value();
  if (row.checkbox(tr("Sur courbe", "On a curve"), "arc", on)) {
    set_text_arc_enabled(app, on);
    changes.mark(TextStyleField::Arc);
  }
  row.hover(tr("Place le texte le long d'un cercle centré sur sa position (ignore la rotation)",
               "Places the text along a circle centered on its position (ignores rotation)"));
  if (!app.text_arc) return;
  row.label(tr("Rayon", "Radius"), kBarSliderWidth);
  bool changed = row.slider("radius", app.text_arc->radius, 20.0f, 400.0f, "%.0f");
  row.label("Angle", kBarSliderWidth);
  // The angle is kept in degrees, so it needs no conversion, unlike the crop straighten angle.
  changed |= row.slider("angle", app.text_arc->start_angle_deg, -180.0f, 180.0f, "%.0f°");
  changed |= row.checkbox(tr("Retourné", "Flipped"), "flip", app.text_arc->flip);
  if (changed) changes.mark(TextStyleField::Arc);
}

}  // namespace

// Collects the marks of one frame from the groups and applies them together. system_font sits
// between them for display order and contributes no marks.
void show_text_options(BarRow& row) {
  TextStyleChanges changes;
  size_and_face(row, changes);
  spacing(row, changes);
  system_font(row);
  align_and_colour(row, changes);
  shadow(row, changes);
  arc(row, changes);
  // Called in each frame, even without a mark, and after the groups, so that it sees their final
  // values along with the widget being held.
  restyle_text(row.app(), changes, held_widget());
}

}  // namespace morv
