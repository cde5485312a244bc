/*
 * Lays out the controls from import to apply and acts on clicks directly through the app's
 * commands. The loaded table, the intensity and the open flag all live in the app, so the body
 * keeps no state.
 */
#include "ui/windows/lut_window.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 280.0f;

bool button(App& app, std::string_view text, bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(std::string(text).c_str());
  app.widget_trace.record_item(text);
  ImGui::EndDisabled();
  return clicked;
}

}  // namespace

void lut_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  if (button(app, tr("Importer…", "Import…"))) import_lut_from_dialog(app);
  // Built after the import button, so a table loaded by this frame's click is already named here.
  const std::string loaded =
      app.loaded_lut ? labelled(tr("LUT chargée", "Loaded LUT"), app.loaded_lut->name)
                     : std::string(tr("Aucune LUT chargée.", "No LUT loaded."));
  ImGui::TextUnformatted(loaded.c_str());
  app.widget_trace.record_item(loaded);
  ImGui::Separator();
  const std::string intensity(tr("Intensité", "Intensity"));
  ImGui::TextUnformatted(intensity.c_str());
  ImGui::SameLine();
  // The "##" prefix hides the slider's own label, as the text is already drawn to its left.
  ImGui::SliderFloat(("##" + intensity).c_str(), &app.lut_intensity, 0.0f, 1.0f);
  app.widget_trace.record_item(intensity);
  // The click is kept and acted on after the hover text, which belongs to this button and has to
  // follow it directly.
  const bool apply = button(app, tr("Appliquer", "Apply"), app.loaded_lut.has_value());
  show_hover_text(app,
                  tr("Applique à l'image sélectionnée (outil Sélection)",
                     "Applies to the selected image (Select tool)"),
                  true);
  if (apply) apply_loaded_lut(app);
  ImGui::Separator();
  if (button(app, tr("Fermer", "Close"))) app.lut_open = false;
}

}  // namespace morv
