// The View menu.
#include "ui/menus/view_menu.hpp"

#include <string>

#include "app/app.hpp"
#include "app/theme_actions.hpp"
#include "app/view_actions.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "base/num_format.hpp"
#include "ui/body_widgets.hpp"
#include "ui/layers/color_buttons.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// The view's rotation is held in radians; the factor serves the readout alone, so 0.2618 rad is
// shown as 15°.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kGridStepWidth = 90.0f;
// The hint wraps here rather than stretching the menu across the window.
constexpr float kHintWidth = 300.0f;

// The toolkit writes the new state straight into `value`. The "##" suffix is not shown but is part
// of the label the toolkit hashes for its id, while the trace records the text without it.
bool checkbox(App& app, std::string_view text, const char* id, bool& value) {
  const std::string shown = std::string(text) + id;
  const bool changed = ImGui::Checkbox(shown.c_str(), &value);
  app.widget_trace.record_item(text);
  return changed;
}

}  // namespace

void view_zoom_row(App& app) {
  if (body_button_with_id(app, kMinusSign, "##zoom_out"))
    zoom_view_about_center(app, kZoomOutFactor);
  ImGui::SameLine();
  if (body_button_with_id(app, "+", "##zoom_in")) zoom_view_about_center(app, kZoomInFactor);
  ImGui::SameLine();
  if (body_button_with_id(app, "100 %", "##zoom_100")) reset_view_zoom(app);
  ImGui::SameLine();
  if (body_button_with_id(app, tr("Ajuster", "Fit"), "##zoom_fit")) fit_view_to_canvas(app);
}

void view_rotation_row(App& app) {
  body_text(app, tr("Rotation :", "Rotation:"));
  ImGui::SameLine();
  if (body_button_with_id(app, "⟲ 15°", "##rotate_left")) rotate_view(app, -kViewRotationStep);
  ImGui::SameLine();
  if (body_button_with_id(app, "⟳ 15°", "##rotate_right")) rotate_view(app, kViewRotationStep);
  ImGui::SameLine();
  // The hover text goes with the last control drawn, so it must stay between this button and the
  // angle readout.
  if (body_button_with_id(app, "0°", "##rotate_reset")) rotate_view_to(app, 0.0f);
  show_hover_text(app, tr("Remettre la vue droite", "Reset the view upright"));
  ImGui::SameLine();
  // The angle is rounded to whole degrees: a rotation of 0.005 rad is 0.29° and reads 0°, yet
  // view_menu still shows its hint, since it tests the unrounded value.
  body_text(app, format_fixed(app.view.rotation * kRadiansToDegrees, 0) + "°");
}

void theme_choice_row(App& app) {
  body_text(app, tr("Thème :", "Theme:"));
  struct Choice {
    ThemeChoice theme;
    std::string_view text;
    const char* id;
  };
  // Built anew on each call, because tr picks the text for the language in use at that moment.
  const Choice choices[] = {{ThemeChoice::System, tr("Système", "System"), "##theme_system"},
                            {ThemeChoice::Light, tr("Clair", "Light"), "##theme_light"},
                            {ThemeChoice::Dark, tr("Sombre", "Dark"), "##theme_dark"}};
  for (const Choice& choice : choices) {
    ImGui::SameLine();
    // The width passed below is that of the bare text, without the id; with a width of 0 the first
    // choice would stretch over the rest of the line.
    const std::string shown = std::string(choice.text) + choice.id;
    // A selectable closes its popup by default; this menu stays open.
    const bool clicked =
        ImGui::Selectable(shown.c_str(), app.theme_choice == choice.theme,
                          ImGuiSelectableFlags_DontClosePopups, ImVec2(text_width(choice.text), 0));
    // Recorded while the choice is still the toolkit's last item, before the click is acted on.
    app.widget_trace.record_item(choice.text);
    if (clicked) choose_theme(app, choice.theme);
  }
}

void document_background_row(App& app) {
  body_text(app, tr("Fond du document :", "Document background:"));
  ImGui::SameLine();
  rgb_button(app, "##document_background", "document background", app.document_background.data());
  // Set in every frame that draws the row, not just after an edit, so no alpha from the button or
  // from elsewhere outlasts it.
  app.document_background[3] = 255;
}

// The window bodies go unused, as no row here opens a floating window.
void view_menu(App& app, const WindowBodies&) {
  view_zoom_row(app);
  ImGui::Separator();
  view_rotation_row(app);
  if (app.view.rotation != 0.0f) {
    // The wrap position is an x inside the window, not a width, hence the cursor's x is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kHintWidth);
    const std::string_view hint =
        tr("Règles, guides, pot de peinture et détourage inactifs tant que la vue est tournée.",
           "Rulers, guides, paint bucket and cutout are inactive while the view is rotated.");
    // A string_view need not end in a null character, so the end is passed too.
    ImGui::TextUnformatted(hint.data(), hint.data() + hint.size());
    app.widget_trace.record_item(hint);
    ImGui::PopTextWrapPos();
  }
  ImGui::Separator();
  theme_choice_row(app);
  ImGui::Separator();
  // In the light theme a frame is as white as the menu under it: a border
  // keeps the boxes, the field and the swatch visible.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  checkbox(app, tr("Grille", "Grid"), "##grid", app.show_grid);
  checkbox(app, tr("Règles", "Rulers"), "##rulers", app.show_rulers);
  checkbox(app, tr("Magnétisme", "Snap"), "##snap", app.snap_to_grid);
  const std::string format = std::string(tr("pas ", "step ")) + "%.0f";
  ImGui::SetNextItemWidth(kGridStepWidth);
  // One unit per pixel dragged. The clamp flag also covers typed numbers: 500 becomes 200, and 2
  // becomes 5.
  ImGui::DragFloat("##grid_step", &app.grid_step, 1.0f, 5.0f, 200.0f, format.c_str(),
                   ImGuiSliderFlags_AlwaysClamp);
  app.widget_trace.record_item("grid step");
  ImGui::Separator();
  document_background_row(app);
  ImGui::PopStyleVar();
}

}  // namespace morv
