// Sections: measure · the Select controls and named selections · the tool
// rows · dispatch.
#include "ui/toolbar/tool_options_bar.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/brush_size_range.hpp"
#include "app/canvas/canvas_overlays.hpp"
#include "app/commands/elements/named_selections.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "base/num_format.hpp"
#include "ui/icon_text.hpp"
#include "ui/toolbar/bar_row.hpp"
#include "ui/toolbar/color_controls.hpp"
#include "ui/toolbar/selection_options_bar.hpp"
#include "ui/toolbar/text_options.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// One choice of a row of exclusive choices: its value, its two texts and its
// trace name.
template <typename T>
struct Choice {
  T value;
  const char* fr;
  const char* en;
  // Not translated, so the recorded name stays the same in both languages.
  const char* id;
};

// Draws the choices as selectables and sets `current` to the one clicked.
template <typename T, size_t N>
void selectable_choices(BarRow& row, const Choice<T> (&choices)[N], T& current) {
  // `current` is updated while the row is being drawn. If the second of three choices is clicked,
  // the first has already been drawn with the old value and the third is compared with the new
  // one, so the highlight is fully right from the next frame.
  for (const Choice<T>& c : choices) {
    if (row.selectable(tr(c.fr, c.en), c.id, current == c.value)) current = c.value;
  }
}

// Used for the label, the reserved place and the field itself; the three have to agree for the
// label and the field to stay on one line.
constexpr float kSelectionNameWidth = 90.0f;

// Compares one by one; an empty list gives false.
bool one_of(Tool tool, std::initializer_list<Tool> tools) {
  for (Tool t : tools) {
    if (t == tool) return true;
  }
  return false;
}

void measure_row(BarRow& row) {
  const App& app = row.app();
  // Holds a value when there is a measurement to show; otherwise the row explains how to make one.
  if (app.gesture.measurement) {
    row.label(measurement_text(*app.gesture.measurement));
  } else {
    row.label(tr("Glisser sur le canevas pour mesurer une distance",
                 "Drag on the canvas to measure a distance"));
  }
}

// --- Select ---

void shape_choice(BarRow& row) {
  App& app = row.app();
  row.label(tr("Mode :", "Mode:"), text_width("Rectangle"));
  static constexpr Choice<SelectionShape> kChoices[] = {
      {SelectionShape::Rectangle, "Rectangle", "Rectangle", "shape_rectangle"},
      {SelectionShape::Ellipse, "Ellipse", "Ellipse", "shape_ellipse"},
      {SelectionShape::Lasso, "Lasso", "Lasso", "shape_lasso"},
      {SelectionShape::PolygonLasso, "Lasso polygonal", "Polygon lasso", "shape_polygon_lasso"},
      {SelectionShape::Wand, "Baguette", "Wand", "shape_wand"},
  };
  selectable_choices(row, kChoices, app.selection_shape);
}

// The slider writes straight into the App, so its result is not needed. Its label comes after it
// here, and the hover text has to stay between the two to belong to the slider.
void wand_options(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.slider("tolerance", app.wand_tolerance, 0, 128);
  row.hover(tr("Écart de couleur toléré par canal", "Color tolerance per channel"));
  row.label(tr("Tolérance", "Tolerance"));
  row.separator();
  // The width is that of the first radio button, which keeps "Scope:" on its line.
  row.label(tr("Portée :", "Scope:"), check_box_width(tr("Contigu", "Contiguous")));
  if (row.radio(tr("Contigu", "Contiguous"), "scope_contiguous",
                app.wand_scope == WandScope::Contiguous)) {
    app.wand_scope = WandScope::Contiguous;
  }
  row.hover(tr("Seulement la région connexe autour du clic",
               "Only the connected region around the click"));
  if (row.radio("Global", "scope_global", app.wand_scope == WandScope::Global)) {
    app.wand_scope = WandScope::Global;
  }
  row.hover(tr("Toute couleur proche sur le calque", "Any similar color on the layer"));
}

// Draws the name field with its Save button, then one group per stored selection with a reload and
// a delete button. Entries are addressed by name, not by position.
void named_selections(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.label(tr("Sélections :", "Selections:"), kSelectionNameWidth);
  row.place(kSelectionNameWidth);
  ImGui::SetNextItemWidth(kSelectionNameWidth);
  const std::string hint = icon_text(tr("nom…", "name…"));
  ImGui::InputTextWithHint("###selection_name", hint.c_str(),
                           &app.tool_options.selection_name_input);
  app.widget_trace.record_item("selection_name");
  // Asked after the field has been drawn, so the check already sees the text typed in this frame.
  if (row.button(tr("Enregistrer", "Save"), "selection_save", can_save_named_selection(app))) {
    save_named_selection(app);
  }
  row.hover(tr("Enregistrer la sélection courante sous ce nom",
               "Save the current selection under this name"));
  // A copy: the buttons change the list, and their changes show next frame.
  const std::vector<NamedSelection> entries = app.document.named_selections;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The names "reload" and "delete" recur for each entry; the index on the id stack keeps the
    // buttons apart.
    ImGui::PushID(static_cast<int>(i));
    row.separator();
    if (row.user_button(entries[i].name, "reload")) reload_named_selection(app, entries[i].name);
    row.hover(tr("Recharger cette sélection", "Reload this selection"));
    // The name comes from the local copy, so it stays valid while the document's own list loses
    // the entry.
    if (row.small_button("✕", "delete")) delete_named_selection(app, entries[i].name);
    row.hover(tr("Supprimer cette sélection nommée", "Delete this named selection"));
    ImGui::PopID();
  }
}

// The shape choice is drawn first and the shape is read afterwards, so picking the wand shows its
// options in the same frame.
void select_controls(BarRow& row) {
  shape_choice(row);
  if (row.app().selection_shape == SelectionShape::Wand) wand_options(row);
  row.separator();
  row.label(tr("Couleur :", "Color:"), hex_color_field_width());
  hex_color_field(row);
  selection_options_bar(row);
  named_selections(row);
}

// --- Tool rows ---

void size_row(BarRow& row, Tool tool) {
  App& app = row.app();
  row.label(tr("Taille :", "Size:"), kBarSliderWidth);
  // Each setting keeps its own value across tool changes, unclamped; a
  // value typed into the field is held to the slider's range.
  if (one_of(tool, {Tool::Eraser, Tool::PixelEraser})) {
    // The clamp runs only when the slider reports a change. A size outside the range that was set
    // elsewhere is therefore kept until the user moves the slider.
    if (row.slider("size", app.eraser_size, kEraserSizeMin, kEraserSizeMax, "%.0f")) {
      app.eraser_size = clamp_to_range(app.eraser_size, kEraserSizeMin, kEraserSizeMax);
    }
  } else if (row.slider("size", app.brush_width, kBrushWidthMin, kBrushWidthMax, "%.0f")) {
    app.brush_width = clamp_to_range(app.brush_width, kBrushWidthMin, kBrushWidthMax);
  }
}

// Two radio buttons over one bool: "Object" is shown as set when eraser_partial is false. The row
// appears for the Eraser tool but not for the pixel eraser.
void eraser_mode_row(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.label(tr("Gomme :", "Eraser:"), check_box_width(tr("Objet", "Object")));
  if (row.radio(tr("Objet", "Object"), "eraser_object", !app.eraser_partial)) {
    app.eraser_partial = false;
  }
  row.hover(tr("Supprime l'élément entier touché", "Removes the whole touched element"));
  if (row.radio(tr("Partielle", "Partial"), "eraser_partial", app.eraser_partial)) {
    app.eraser_partial = true;
  }
  row.hover(tr("N'efface que la portion de trait touchée (découpe)",
               "Only erases the touched portion of the stroke (splits it)"));
}

void symmetry_row(BarRow& row) {
  App& app = row.app();
  row.separator();
  static constexpr Choice<SymmetryMode> kChoices[] = {
      {SymmetryMode::Radial, "Radial", "Radial", "symmetry_radial"},
      {SymmetryMode::MirrorX, "Miroir ⇋", "Mirror ⇋", "symmetry_x"},
      {SymmetryMode::MirrorY, "Miroir ⇵", "Mirror ⇵", "symmetry_y"},
      {SymmetryMode::MirrorXY, "Miroir ⇋⇵", "Mirror ⇋⇵", "symmetry_xy"},
  };
  selectable_choices(row, kChoices, app.symmetry_mode);
  // Read after the choices, so the axis count appears or disappears in the frame of the click. The
  // count itself is left as it is while a mirror mode is active.
  if (app.symmetry_mode != SymmetryMode::Radial) return;
  row.label(tr("Axes :", "Axes:"), kBarDragWidth);
  // The axis count is held between 2 and 12; "%u" expects an unsigned value.
  row.drag("axes", app.symmetry_axes, 2, 12, 0.25f, "%u");
}

void gradient_row(BarRow& row) {
  App& app = row.app();
  row.separator();
  static constexpr Choice<GradientKind> kChoices[] = {
      {GradientKind::Linear, "Linéaire", "Linear", "gradient_linear"},
      {GradientKind::Radial, "Radial", "Radial", "gradient_radial"},
      {GradientKind::Conic, "Conique", "Conic", "gradient_conic"},
  };
  // Loops by hand because these choices are radio buttons, while selectable_choices draws
  // selectables.
  for (const Choice<GradientKind>& c : kChoices) {
    if (row.radio(tr(c.fr, c.en), c.id, app.gradient_kind == c.value)) app.gradient_kind = c.value;
  }
  row.label(tr("(s'applique aux formes pleines sélectionnées)",
               "(applies to selected filled shapes)"));
}

void cutout_row(BarRow& row) {
  App& app = row.app();
  row.separator();
  row.label(tr("Tolérance :", "Tolerance:"), kBarSliderWidth);
  // A setting of its own, with a range of 0 to 100; the selection wand keeps a separate tolerance
  // that goes up to 128.
  row.slider("cutout_tolerance", app.cutout_tolerance, 0, 100);
  row.hover(tr("Écart de couleur toléré par rapport au point cliqué — augmenter pour un fond "
               "dégradé/bruité",
               "Color difference tolerated from the clicked point — raise it for a "
               "gradient/noisy background"));
  // The checkboxes edit the App's flags in place, so their results can be ignored.
  row.checkbox("Global", "cutout_global", app.cutout_global);
  row.hover(tr("Sélectionne toute la couleur proche dans la zone visible, pas seulement la région "
               "connectée au clic — utile pour un fond visible par bouts (feuillage…)",
               "Selects all similar color in the visible area, not just the region connected to "
               "the click — useful for a background visible through gaps (foliage…)"));
  row.checkbox(tr("Affiner les bords", "Refine edges"), "cutout_refine", app.cutout_refine_edges);
  row.hover(tr("Préserve les détails fins (mèches de cheveux, fourrure) au lieu de les noyer dans "
               "le dégradé uniforme du bord",
               "Preserves fine detail (hair strands, fur) instead of blurring it into the uniform "
               "edge gradient"));
  row.label(platform_shortcut_text(tr("⌥+clic : restaurer", "⌥+click: restore")));
}

// Builds the row by adding up sections that depend on the tool. Star gets size, filled and sides;
// Smudge gets size, hardness and strength; CloneStamp gets size, hardness and the source hint. A
// new tool that is in none of the lists gets the size slider alone.
void tool_rows(BarRow& row, Tool tool) {
  App& app = row.app();
  size_row(row, tool);
  if (one_of(tool, {Tool::Rectangle, Tool::Ellipse, Tool::Polygon, Tool::Star})) {
    row.checkbox(tr("Rempli", "Filled"), "filled", app.shape_fill);
  }
  if (tool == Tool::Eraser) eraser_mode_row(row);
  // Kept in a variable because it decides two sections: these tools get the hardness they share
  // with the pixel tools, and the strength that is theirs alone.
  const bool retouch =
      one_of(tool, {Tool::Dodge, Tool::Burn, Tool::SpongeSaturate, Tool::SpongeDesaturate,
                    Tool::LocalBlur, Tool::LocalSharpen, Tool::Smudge});
  if (retouch ||
      one_of(tool, {Tool::PixelBrush, Tool::PixelEraser, Tool::CloneStamp, Tool::HealingBrush})) {
    row.separator();
    row.label(tr("Dureté :", "Hardness:"), kBarSliderWidth);
    row.slider("hardness", app.hardness, 0.0f, 1.0f, "%.2f");
    row.hover(tr("0 = bord dégradé (aérographe), 1 = bord net",
                 "0 = soft edge (airbrush), 1 = hard edge"));
  }
  if (retouch) {
    row.separator();
    row.label(tr("Intensité :", "Strength:"), kBarSliderWidth);
    // Starts at 0.05 and not at 0, so the slider's lowest position still leaves some effect.
    row.slider("strength", app.retouch_strength, 0.05f, 1.0f, "%.2f");
    row.hover(tr("Force de l'effet par passage — repasser plusieurs fois l'accentue",
                 "Effect strength per pass — go over it again to build it up"));
  }
  if (tool == Tool::Symmetry) symmetry_row(row);
  if (tool == Tool::Gradient) gradient_row(row);
  if (tool == Tool::Cutout) cutout_row(row);
  if (one_of(tool, {Tool::CloneStamp, Tool::HealingBrush})) {
    row.separator();
    // Depends on whether a source is set: until then the label tells how to set one, with the
    // modifier key written for the platform.
    row.label(app.clone_source ? std::string(tr("Source définie ✓", "Source set ✓"))
                               : platform_shortcut_text(tr("⌥+clic pour définir la source",
                                                           "⌥+click to set the source")));
  }
  if (one_of(tool, {Tool::Polygon, Tool::Star})) {
    // The translated word is part of the number format, so five sides read "sides 5" in a single
    // control. The word must not contain a percent sign, and the string has to live until the call
    // returns.
    const std::string format = std::string(tr("côtés ", "sides ")) + "%u";
    row.drag("sides", app.polygon_sides, 3, 16, 0.25f, format.c_str());
  }
}

}  // namespace

// Draws the bar for the current tool. Measure, Text and Select have complete rows of their own and
// return early; the other tools get their sections followed by the shared colour and stroke
// controls.
void tool_options_bar(App& app) {
  BarRow row(app);
  // A copy, so the choice of sections stays the same for the whole call even if a control changes
  // the App's tool.
  const Tool tool = app.tool;
  switch (tool) {
    case Tool::Measure:
      measure_row(row);
      return;
    case Tool::Text:
      show_text_options(row);
      return;
    case Tool::Select:
      select_controls(row);
      return;
    default:
      tool_rows(row, tool);
      // Reached from the default case alone: Select draws its own hexadecimal field and Text its
      // own colour button, so adding this to them would show the current colour twice.
      show_color_and_stroke_controls(row);
  }
}

void run_tool_options_closure(App& app) { tool_options_bar(app); }

}  // namespace morv
