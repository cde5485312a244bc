#include "ui/windows/recovery_prompt.hpp"

#include <string>

#include "app/app.hpp"
#include "app/files/autosave.hpp"
#include "app/frame_stages.hpp"
#include "i18n.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// The question wraps at about 30 characters' width rather than stretching
// the window across the editor.
constexpr float kWrapWidthInFontSizes = 24.0f;

}  // namespace

RecoveryAnswer show_recovery_window(App& app) {
  RecoveryAnswer answer;
  const std::string title(tr("Récupération de session", "Session recovery"));
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
  // No close flag: the window has no close button.
  if (ImGui::Begin(title.c_str(), nullptr, flags)) {
    app.widget_trace.record_window(title);
    recovery_prompt(app, answer.discard_clicked, answer.restore_clicked);
  }
  ImGui::End();
  return answer;
}

void recovery_prompt(App& app, bool& discard_clicked, bool& restore_clicked) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetFontSize() * kWrapWidthInFontSizes);
  const std::string question(
      app.recovery_after_clean_exit
          ? tr("Des modifications non enregistrées ont été conservées à la dernière fermeture. "
               "Les restaurer ?",
               "Unsaved changes were kept when Morvantine last closed. Restore them?")
          : tr("Morvantine ne s'est pas fermé normalement. Restaurer le document en cours au "
               "moment de l'interruption ?",
               "Morvantine didn't close normally. Restore the document as it was at the time of "
               "the interruption?"));
  ImGui::TextUnformatted(question.c_str());
  app.widget_trace.record_item(question);
  ImGui::PopTextWrapPos();
  ImGui::Separator();
  recovery_prompt_buttons(app, discard_clicked, restore_clicked);
}

void recovery_prompt_buttons(App& app, bool& discard_clicked, bool& restore_clicked) {
  if (recorded_button(app, tr("Ignorer", "Discard"))) discard_clicked = true;
  ImGui::SameLine();
  if (recorded_button(app, tr("Restaurer", "Restore"))) restore_clicked = true;
}

void restore_from_recovery(App& app) {
  const RecoveryAnswer answer = show_recovery_window(app);
  if (answer.restore_clicked) {
    restore_recovery(app);
  } else if (answer.discard_clicked) {
    discard_recovery(app);
  }
}

}  // namespace morv
