/*
 * Draws the Animation window's body anew each frame from app.document.frames: heading, add button,
 * frame list and export buttons. The rows never reorder or delete frames while the list is being
 * walked; they note the wish in a FrameRequests, which is carried out once the list is closed.
 * Delay edits take another path: they go to set_frame_delay at once, and finish_frame_delay ends
 * the gesture before the requests run.
 */
#include "ui/windows/animation_window.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/files/animation_export.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 360.0f;
constexpr float kMaxListHeight = 240.0f;
constexpr float kDelayFieldWidth = 110.0f;
// A quarter of a millisecond per dragged pixel.
constexpr float kDelayDragSpeed = 0.25f;

// Without dialogs (no desktop to ask) every save dialog counts as cancelled.
class NoFileDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> save_file(const std::string&,
                                       const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> pick_folder() override { return std::nullopt; }
};

FileDialogs& dialogs_of(App& app) {
  // Static, so the returned reference stays valid after the call and callers need no null check.
  static NoFileDialogs none;
  return app.file_dialogs ? *app.file_dialogs : none;
}

// A button whose label may hold icon characters; `record` names it for the
// widget recorder.
bool row_button(App& app, std::string_view label, const std::string& record, bool enabled) {
  // A disabled button never reports a click, so callers can act on the result without testing
  // `enabled` again. Each BeginDisabled needs its EndDisabled, whatever the flag.
  ImGui::BeginDisabled(!enabled);
  const std::string shown = icon_text(label);
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(record);
  ImGui::EndDisabled();
  return clicked;
}

void heading(App& app) {
  const size_t count = app.document.frames.size();
  // No frames means a static document: the onion skin box below is then not drawn at all.
  if (count == 0) {
    const std::string_view text =
        tr("Document statique — ajoute une frame pour démarrer une animation.",
           "Static document — add a frame to start an animation.");
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    app.widget_trace.record_item(text);
    return;
  }
  const std::string label =
      std::string(tr("Animation :", "Animation:")) + " " + std::to_string(count) + " frame(s)";
  ImGui::TextUnformatted(label.c_str());
  app.widget_trace.record_item(label);
  const std::string onion(tr("Pelure d'oignon", "Onion skin"));
  ImGui::Checkbox(onion.c_str(), &app.onion_skin);
  app.widget_trace.record_item(onion);
  show_hover_text(app, tr("Affiche la frame précédente (rouge) et la suivante (vert) en fantôme",
                          "Shows the previous frame (red) and the next one (green) as ghosts"));
}

// The list's height: a child region cannot take its content's height here.
float list_height(size_t rows) {
  const float row = ImGui::GetFrameHeightWithSpacing();
  // N rows have only N − 1 gaps, so the last spacing is taken off: 3 rows of 23 points with 4
  // points between them need 3 × 27 − 4 = 77. The lower bound of 1 matters because ImGui reads a
  // child height of zero or less as "use the space left"; above 240 the list scrolls.
  const float content = static_cast<float>(rows) * row - ImGui::GetStyle().ItemSpacing.y;
  return std::clamp(content, 1.0f, kMaxListHeight);
}

void export_buttons(App& app) {
  // With fewer than two frames both export buttons are drawn disabled.
  const bool enough = app.document.frames.size() >= 2;
  if (row_button(app, tr("Exporter en GIF animé…", "Export as animated GIF…"),
                 std::string(tr("Exporter en GIF animé…", "Export as animated GIF…")), enough)) {
    // Both exports dereference app.clock, so it must be set by the time either button can be
    // clicked.
    export_animated_gif(app, dialogs_of(app), *app.clock);
  }
  const std::string apng(tr("Exporter en APNG animé…", "Export as animated APNG…"));
  if (row_button(app, apng, apng, enough)) export_apng(app, dialogs_of(app), *app.clock);
  // The final true lets the text appear on the disabled button too.
  show_hover_text(app,
                  tr("PNG animé : couleurs 24 bits + transparence, lu par les navigateurs et les "
                     "visionneuses d'images",
                     "Animated PNG: 24-bit colors + transparency, readable by browsers and image "
                     "viewers"),
                  true);
}

}  // namespace

// `index` must be a valid position in app.document.frames, since it is used there unchecked.
void animation_frame_row(App& app, size_t index, bool current, size_t count,
                         FrameRequests& requests) {
  // The rows repeat the labels "##delay", "▲", "▼" and "🗑"; the pushed index keeps their ImGui ids
  // apart.
  ImGui::PushID(static_cast<int>(index));
  const std::string name = "Frame " + std::to_string(index + 1);
  // A fixed sample sets the width, so the delay fields line up whether a row says "Frame 9" or
  // "Frame 120".
  const float name_width = ImGui::CalcTextSize("Frame 0000").x;
  if (ImGui::Selectable(name.c_str(), current, 0, ImVec2(name_width, 0.0f))) {
    requests.switch_to = index;
  }
  app.widget_trace.record_item(name);

  ImGui::SameLine();
  // A document's delays are in range from its installation on; the field's
  // copy is held there too, since the toolkit clamps a bound value on drawing
  // without reporting it.
  const uint32_t stored = app.document.frames[index].delay_ms;
  int delay = static_cast<int>(std::clamp(stored, kMinFrameDelayMs, kMaxFrameDelayMs));
  ImGui::SetNextItemWidth(kDelayFieldWidth);
  // AlwaysClamp also holds values typed into the field after a Ctrl+click, which ImGui would
  // otherwise let out of range.
  if (ImGui::DragInt("##delay", &delay, kDelayDragSpeed, static_cast<int>(kMinFrameDelayMs),
                     static_cast<int>(kMaxFrameDelayMs), "%d ms", ImGuiSliderFlags_AlwaysClamp)) {
    // The lower bound is applied while the value is still signed, so a negative number could not
    // turn into a huge unsigned one. The held widget's id goes along to tie the change to its
    // drag.
    set_frame_delay(app, index, static_cast<uint32_t>(std::max(delay, 20)), held_widget());
  }
  app.widget_trace.record_item("delay " + std::to_string(index + 1));

  const std::string number = " " + std::to_string(index + 1);
  ImGui::SameLine();
  // A move is the row's index and a step, −1 up or +1 down. The first row cannot go up, nor the
  // last one down.
  if (row_button(app, "▲", "▲" + number, index > 0)) requests.move = {index, -1};
  ImGui::SameLine();
  if (row_button(app, "▼", "▼" + number, index + 1 < count)) requests.move = {index, 1};
  ImGui::SameLine();
  // The only frame left cannot be deleted from its row.
  if (row_button(app, "🗑", "🗑" + number, count >= 2)) requests.remove = index;
  ImGui::PopID();
}

void animation_frame_strip(App& app, FrameRequests& requests) {
  const size_t count = app.document.frames.size();
  const uint64_t active = app.document.active_frame;
  // All rows share one `requests`, so if two rows set the same field in a frame, the later row
  // wins.
  for (size_t i = 0; i < count; ++i) animation_frame_row(app, i, i == active, count, requests);
}

void animation_window(App& app) {
  // An item without height that forces the body to be at least this wide.
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  heading(app);
  ImGui::Separator();

  const std::string_view add = tr("＋ Ajouter une frame", "＋ Add frame");
  // Runs before the row count is read below, so the list is sized from the document as this call
  // left it, while the heading already shows the earlier count.
  if (row_button(app, add, std::string(add), true)) add_animation_frame(app);
  show_hover_text(app, tr("Duplique la frame active comme point de départ de la nouvelle frame",
                          "Duplicates the active frame as a starting point for the new one"));

  FrameRequests requests;
  const size_t rows = app.document.frames.size();
  if (rows > 0) {
    // EndChild has to follow whatever BeginChild returns, so the result is not tested.
    ImGui::BeginChild("##frames", ImVec2(kMinBodyWidth, list_height(rows)));
    animation_frame_strip(app, requests);
    ImGui::EndChild();
    app.widget_trace.record_item("frame list");
  }
  // A delay dragged until this frame's release becomes its step here.
  finish_frame_delay(app, held_widget());
  // The indices in the requests belong to the list as it was drawn, so nothing may reorder or
  // remove frames between the strip and this call.
  carry_out_frame_requests(app, requests);

  ImGui::Separator();
  export_buttons(app);
  ImGui::Separator();
  const std::string close(tr("Fermer", "Close"));
  if (row_button(app, close, close, true)) app.animation_open = false;
}

}  // namespace morv
