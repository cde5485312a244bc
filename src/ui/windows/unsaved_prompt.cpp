#include "ui/windows/unsaved_prompt.hpp"

#include <string>

#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

constexpr const char* kPromptId = "##unsaved_changes";

}  // namespace

std::optional<UnsavedAnswer> show_unsaved_prompt(App& app, bool escape_pressed) {
  std::optional<UnsavedAnswer> answer;
  if (!ImGui::IsPopupOpen(kPromptId)) ImGui::OpenPopup(kPromptId);
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
  if (ImGui::BeginPopupModal(kPromptId, nullptr, flags)) {
    app.widget_trace.record_window(kPromptId);
    // Its first frame only measures it, out of sight and off its place; the
    // event loop sleeps once input stops, so without another frame the
    // question would stay unseen, its buttons elsewhere, until the next input.
    if (ImGui::IsWindowAppearing()) request_repaint();
    const std::string message(tr("Le document contient des modifications non enregistrées.",
                                 "The document has unsaved changes."));
    ImGui::TextUnformatted(message.c_str());
    app.widget_trace.record_item(message);
    if (app.pending_replacement && app.pending_replacement->kind == DocumentReplacement::Kind::Close) {
      // Why the close asks at all: the copy it keeps could not be written.
      const std::string why = labelled(
          tr("Impossible de conserver une copie de récupération", "Couldn't keep a recovery copy"),
          app.close_keep_error);
      ImGui::TextUnformatted(why.c_str());
      app.widget_trace.record_item(why);
    }
    ImGui::Separator();
    if (recorded_button(app, tr("Enregistrer", "Save"))) answer = UnsavedAnswer::Save;
    ImGui::SameLine();
    if (recorded_button(app, tr("Ne pas enregistrer", "Don't save"))) {
      answer = UnsavedAnswer::DontSave;
    }
    ImGui::SameLine();
    if (recorded_button(app, tr("Annuler", "Cancel")) || (!answer && escape_pressed)) {
      answer = UnsavedAnswer::Cancel;
    }
    if (answer) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return answer;
}

void ask_about_unsaved_changes(App& app, const FrameInput& input) {
  const std::optional<UnsavedAnswer> answer =
      show_unsaved_prompt(app, input.keys.pressed(Key::Escape));
  if (answer) answer_unsaved_changes(app, *answer);
}

}  // namespace morv
