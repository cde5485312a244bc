/*
 * Fills the arranging submenus and turns a clicked entry into a command on the app. Most entries
 * come from constant tables that pair a label with the mode or operation handed to the command, so
 * a label and its effect are changed together. The alignment table serves two menus: one aligns
 * elements, the other the active layer's content. Nothing is stored between frames.
 */
#include "ui/menus/arrange_menus.hpp"

#include <array>

#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_commands.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/ui_text.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

struct AlignItem {
  UiText label;
  AlignMode mode;
};

// The two centre labels begin in lower case in both languages.
constexpr std::array<AlignItem, 6> kEdgeItems{{
    {{"Bords gauches", "Left edges"}, AlignMode::Left},
    {{"centres (H)", "centers (H)"}, AlignMode::HorizontalCentres},
    {{"Bords droits", "Right edges"}, AlignMode::Right},
    {{"Bords hauts", "Top edges"}, AlignMode::Top},
    {{"centres (V)", "centers (V)"}, AlignMode::VerticalCentres},
    {{"Bords bas", "Bottom edges"}, AlignMode::Bottom},
}};

struct OrderItem {
  UiText label;
  ReorderMode mode;
};

// The same four modes, in the same order, are cases 4 to 7 of run_canvas_menu_entry. The labels
// hold Mac key signs and must go through platform_shortcut_text before they are shown.
constexpr std::array<OrderItem, 4> kOrderItems{{
    {{"Premier plan (⌘⇧])", "Bring to front (⌘⇧])"}, ReorderMode::BringToFront},
    {{"Avancer (⌘])", "Bring forward (⌘])"}, ReorderMode::BringForward},
    {{"Reculer (⌘[)", "Send backward (⌘[)"}, ReorderMode::SendBackward},
    {{"Arrière-plan (⌘⇧[)", "Send to back (⌘⇧[)"}, ReorderMode::SendToBack},
}};

}  // namespace

void booleans_items(App& app) {
  struct Item {
    UiText label;
    BooleanOp op;
  };
  // Static and constexpr, so the table is not rebuilt in each frame the submenu is open.
  static constexpr std::array<Item, 3> kItems{{
      {{"Union", "Union"}, BooleanOp::Union},
      {{"Soustraction", "Subtract"}, BooleanOp::Subtract},
      {{"Intersection", "Intersect"}, BooleanOp::Intersection},
  }};
  for (const Item& item : kItems) {
    if (menu_entry(app, item.label.get())) apply_shape_boolean(app, item.op);
  }
}

// Each entry is written out because they do not share one command: two apply a gradient kind, the
// last removes the gradient.
void gradient_items(App& app) {
  // Conic exists in the model but is not offered here.
  if (menu_entry(app, tr("Linéaire", "Linear"))) {
    apply_gradient_to_selection(app, GradientKind::Linear);
  }
  if (menu_entry(app, "Radial")) apply_gradient_to_selection(app, GradientKind::Radial);
  ImGui::Separator();
  if (menu_entry(app, tr("Retirer le dégradé", "Remove gradient"))) {
    remove_gradient_from_selection(app);
  }
}

void order_menu(App& app) {
  for (const OrderItem& item : kOrderItems) {
    if (menu_entry(app, platform_shortcut_text(item.label.get()))) reorder_element(app, item.mode);
  }
}

// The two distributions stay outside kEdgeItems because align_layer_menu walks the same table and
// would otherwise offer them for a layer too.
void align_menu(App& app) {
  for (const AlignItem& item : kEdgeItems) {
    if (menu_entry(app, item.label.get())) align_elements(app, item.mode);
  }
  ImGui::Separator();
  if (menu_entry(app, tr("Répartir horizontalement", "Distribute horizontally"))) {
    align_elements(app, AlignMode::DistributeHorizontally);
  }
  if (menu_entry(app, tr("Répartir verticalement", "Distribute vertically"))) {
    align_elements(app, AlignMode::DistributeVertically);
  }
  ImGui::Separator();
  // The nested items are passed as a callback, which captures app by reference.
  submenu_entry(
      app, tr("Calques", "Layers"), true, [&] { align_layer_menu(app); },
      tr("Aligne tout le contenu du calque actif par rapport au document",
         "Aligns the active layer's whole content relative to the document"));
}

// Shows the same labels as align_menu but calls align_layer_content: "Left edges" here moves the
// layer's content, there the elements. An entry added to kEdgeItems appears in both, so both
// commands must handle its mode.
void align_layer_menu(App& app) {
  for (const AlignItem& item : kEdgeItems) {
    if (menu_entry(app, item.label.get())) align_layer_content(app, item.mode);
  }
}

}  // namespace morv
