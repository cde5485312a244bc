/*
 * Draws the histogram of the current view, or a message when there are no counts, followed by a
 * hold-to-compare button and Close. The counts are asked for anew on each call, and the button's
 * held state goes to before_button_frame, which does the rest.
 */
#include "ui/windows/histogram_window.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"
#include "ui/windows/histogram_plot.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 280.0f;

void label(App& app, std::string_view text) {
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  app.widget_trace.record_item(text);
}

}  // namespace

void histogram_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  const HistogramView view = current_histogram(app);
  if (!view.counts) {
    label(app, tr("Impossible de calculer l'histogramme.", "Could not compute the histogram."));
  } else {
    if (view.whole_canvas) {
      label(app, tr("Canevas entier (aucune image sélectionnée) :", "Whole canvas (no image selected):"));
    }
    histogram_plot(app, *view.counts);
  }
  ImGui::Separator();
  // Stays enabled while the preview runs: with one undoable action the undo
  // empties the list, and a disabled button would lose the press.
  const bool enabled = app.before_preview_active || !app.history.undo_list.empty();
  const std::string_view before = tr("👁 Avant (maintenir)", "👁 Before (hold)");
  ImGui::BeginDisabled(!enabled);
  ImGui::Button(icon_text(before).c_str());
  // Active lasts from the press to the release, unlike Button's result, which reports a click. It
  // must be read while the button is still the last item.
  const bool held = enabled && ImGui::IsItemActive();
  app.widget_trace.record_item(before);
  ImGui::EndDisabled();
  show_hover_text(app,
                  tr("Maintiens le clic pour voir l'état avant la dernière action",
                     "Hold the click to see the state before the last action"),
                  true);
  // Called on every frame, held or not, so that the release is passed on too.
  before_button_frame(app, held);
  ImGui::Separator();
  const std::string_view close = tr("Fermer", "Close");
  if (ImGui::Button(std::string(close).c_str())) app.histogram_open = false;
  app.widget_trace.record_item(close);
}

}  // namespace morv
