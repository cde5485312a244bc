/*
 * Draws the recovery window and carries out its answer in two separate steps.
 * restore_from_recovery has the window drawn first, and the button rows only note the index of the
 * clicked copy in a RecoveryAnswer. Once the window has ended, that index goes to restore_recovery
 * or discard_recovery. The index refers to app.recovery.left, so the list must keep its order
 * between the drawing and the action.
 */
#include "ui/windows/recovery_prompt.hpp"

#include <ctime>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/files/autosave.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// The question wraps at about 30 characters' width rather than stretching
// the window across the editor.
constexpr float kWrapWidthInFontSizes = 24.0f;

void wrapped_text(App& app, const std::string& text) {
  // The wrap position is a window-local x, hence the cursor is added: at font size 15 the text
  // wraps 360 pixels right of where it starts. The push must be matched by the pop below, or later
  // text would wrap too.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetFontSize() * kWrapWidthInFontSizes);
  ImGui::TextUnformatted(text.c_str());
  app.widget_trace.record_item(text);
  ImGui::PopTextWrapPos();
}

std::string one_copy_question(const LeftRecoveryCopy& copy) {
  return std::string(
      copy.kept_at_close
          ? tr("Des modifications non enregistrées ont été conservées à la dernière fermeture. "
               "Les restaurer ?",
               "Unsaved changes were kept when Morvantine last closed. Restore them?")
          : tr("Morvantine ne s'est pas fermé normalement. Restaurer le document en cours au "
               "moment de l'interruption ?",
               "Morvantine didn't close normally. Restore the document as it was at the time of "
               "the interruption?"));
}

// "2026-12-15 04:50 · interrompue" / "… · interrupted": when the copy was
// last written, in local time, and how its editor ended.
std::string copy_line(const LeftRecoveryCopy& copy) {
  // Whole seconds are enough for the minute format: 1'500'000'000 ns becomes 1 s, the fraction
  // dropped.
  const time_t seconds = static_cast<time_t>(copy.modified_ns / 1'000'000'000);
  std::tm local{};
  // The question mark stays as the shown time if localtime_r can't convert the value.
  char when[32] = "?";
  if (localtime_r(&seconds, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
  std::string line(when);
  line += " · ";
  line += copy.kept_at_close ? tr("gardée à la fermeture", "kept at close")
                             : tr("interrompue", "interrupted");
  return line;
}

}  // namespace

RecoveryAnswer show_recovery_window(App& app) {
  RecoveryAnswer answer;
  const std::string title(tr("Récupération de session", "Session recovery"));
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot of 0.5 places the window's middle, not its corner, on the point: 640, 360 in a 1280
  // by 720 display. Setting it every frame keeps it centred when the display or the content
  // changes size.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
  // No close flag: the window has no close button.
  if (ImGui::Begin(title.c_str(), nullptr, flags)) {
    app.widget_trace.record_window(title);
    recovery_prompt(app, answer);
  }
  // End must be called whatever Begin returned; only the body is skipped when Begin returns false.
  ImGui::End();
  return answer;
}

void recovery_prompt(App& app, RecoveryAnswer& answer) {
  const std::vector<LeftRecoveryCopy>& left = app.recovery.left;
  if (left.size() == 1) {
    wrapped_text(app, one_copy_question(left[0]));
    ImGui::Separator();
    recovery_prompt_buttons(app, 0, answer);
    return;
  }
  wrapped_text(app, std::string(tr(
                        "Plusieurs copies de récupération ont été laissées, la plus récente "
                        "d'abord. En restaurer une remplace le document ouvert ; les autres "
                        "seront proposées au prochain démarrage.",
                        "Several recovery copies were left, newest first. Restoring one replaces "
                        "the open document; the others are offered at the next start.")));
  for (size_t i = 0; i < left.size(); ++i) {
    ImGui::Separator();
    const std::string line = copy_line(left[i]);
    ImGui::TextUnformatted(line.c_str());
    app.widget_trace.record_item(line);
    // Every row has the same two button labels, so the copy's index on the id stack tells their
    // clicks apart.
    ImGui::PushID(static_cast<int>(i));
    recovery_prompt_buttons(app, i, answer);
    ImGui::PopID();
  }
}

void recovery_prompt_buttons(App& app, size_t index, RecoveryAnswer& answer) {
  // The fields are only ever set here, so a frame without a click leaves both empty and nothing is
  // carried out.
  if (recorded_button(app, tr("Ignorer", "Discard"))) answer.discard = index;
  ImGui::SameLine();
  if (recorded_button(app, tr("Restaurer", "Restore"))) answer.restore = index;
}

void restore_from_recovery(App& app) {
  const RecoveryAnswer answer = show_recovery_window(app);
  // Restore is tested first, so at most one action runs per frame, even if both fields were set.
  if (answer.restore) {
    restore_recovery(app, *answer.restore);
  } else if (answer.discard) {
    discard_recovery(app, *answer.discard);
  }
}

}  // namespace morv
