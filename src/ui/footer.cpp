#include "ui/footer.hpp"

#include <algorithm>
#include <cstring>

#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "app/view_actions.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "base/num_format.hpp"
#include "base/text_util.hpp"
#include "ui/icon_text.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

float tool_size(const App& app, StatusSize size) {
  switch (size) {
    case StatusSize::Eraser:
      return app.eraser_size;
    case StatusSize::Text:
      return app.text_size;
    case StatusSize::Brush:
      break;
  }
  return app.brush_width;
}

bool status_button(App& app, const char* label, const char* id, const char* hover) {
  const std::string shown = icon_text(label) + id;
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(label);
  show_hover_text(app, hover);
  return clicked;
}

void same_line_separator() {
  ImGui::SameLine();
  vertical_separator();
  ImGui::SameLine();
}

// Moves the cursor so that an item `width` wide ends at the right of the area.
void align_right(float width, float available_width) {
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, available_width - width));
}

ImVec4 colour(std::array<uint8_t, 3> c) {
  return ImVec4(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
}

}  // namespace

StatusBarTexts status_bar_texts(const App& app) {
  StatusBarTexts texts;
  const StatusToolLabel& tool = kStatusToolLabels[static_cast<size_t>(app.tool) % kToolCount];
  texts.tool = tool.label.get();
  texts.tool += " · ";
  texts.tool += format_fixed(tool_size(app, tool.size), 0);
  texts.tool += " px";

  const Document& doc = app.document;
  const size_t active = doc.active_layer;
  const size_t strokes = active < doc.layers.size() ? doc.layers[active].strokes.size() : 0;
  texts.strokes = kStatusStrokes.get();
  texts.strokes += " : " + std::to_string(strokes);
  // Appended piece by piece: at -O3, g++ 12 reports a false -Wrestrict inside
  // std::string for `" " + std::to_string(...)` (a temporary's prepend).
  texts.layer = kStatusLayer.get();
  texts.layer += ' ';
  texts.layer += std::to_string(active + 1);
  texts.layer += " · ";
  texts.layer += std::to_string(doc.size.width);
  texts.layer += "×";
  texts.layer += std::to_string(doc.size.height);
  return texts;
}

void show_footer(App& app) { show_status_bar(app, status_bar_texts(app)); }

void show_status_bar(App& app, const StatusBarTexts& texts) {
  ImGui::AlignTextToFramePadding();
  for (const std::string* text : {&texts.tool, &texts.strokes, &texts.layer}) {
    if (text != &texts.tool) same_line_separator();
    const std::string shown = icon_text(*text);
    ImGui::TextUnformatted(shown.c_str());
    app.widget_trace.record_item(*text);
  }
  same_line_separator();
  // The canvas is drawn after this bar: these buttons use its rectangle of
  // the previous frame.
  if (status_button(app, kMinusSign, "###status_zoom_out", kStatusZoomOutHover.get())) {
    zoom_view_about_center(app, kZoomOutFactor);
  }
  ImGui::SameLine();
  // Read after "−" acted; the others show from the next frame.
  if (status_button(app, zoom_percent_label(app.view.zoom).c_str(), "###status_zoom_reset",
                    kResetZoomHover.get())) {
    reset_view_zoom(app);
  }
  ImGui::SameLine();
  if (status_button(app, "+", "###status_zoom_in", kStatusZoomInHover.get())) {
    zoom_view_about_center(app, kZoomInFactor);
  }
  ImGui::SameLine();
  if (status_button(app, kFitGlyph, "###status_fit", kStatusFitHover.get())) {
    fit_view_to_canvas(app);
  }
  ImGui::SameLine();
  show_shortcut_hint(app, ImGui::GetContentRegionAvail().x);
}

namespace {

// The long command's name and progress, and its Cancel button, after the
// message of the job's time (a command refused while it runs says why).
void show_job_progress(App& app, const LongJobProgressLine& line, float available_width) {
  const std::string text = line.name + " · " + std::to_string(line.percent) + " %";
  const std::string label(tr("Annuler", "Cancel"));
  const std::string message = app.status.message ? icon_text(*app.status.message) : "";
  const ImGuiStyle& style = ImGui::GetStyle();
  const float button_width = ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2.0f;
  float width = ImGui::CalcTextSize(text.c_str()).x + style.ItemSpacing.x + button_width;
  if (!message.empty()) width += ImGui::CalcTextSize(message.c_str()).x + style.ItemSpacing.x;
  align_right(width, available_width);
  if (!message.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text,
                          colour(app.status.error ? kStatusErrorColour : kStatusOkColour));
    ImGui::TextUnformatted(message.c_str());
    ImGui::PopStyleColor();
    app.widget_trace.record_item(*app.status.message);
    ImGui::SameLine();
  }
  ImGui::TextUnformatted(text.c_str());
  app.widget_trace.record_item(text);
  ImGui::SameLine();
  ImGui::BeginDisabled(line.cancelling);
  const bool cancel = ImGui::Button((label + "###status_cancel_job").c_str());
  ImGui::EndDisabled();
  app.widget_trace.record_item(label);
  if (cancel) cancel_long_job(app);
}

}  // namespace

std::string fit_status_message(std::string_view message, float max_width,
                               const std::function<float(std::string_view)>& width_of) {
  // Cut at the end, so that the label and the cause that follows it stay
  // readable; but a warning after the last dash (what an export left out)
  // stays whole, and what comes before it (a long path) is cut instead.
  const size_t dash = message.rfind(kWarningDash);
  if (dash != std::string_view::npos && width_of(message) > max_width) {
    const std::string_view warning = message.substr(dash);
    const float room = max_width - width_of(warning);
    if (room > width_of("\u2026")) {
      return shorten_at_end(message.substr(0, dash), room, width_of) + std::string(warning);
    }
  }
  return shorten_at_end(message, max_width, width_of);
}

void show_shortcut_hint(App& app, float available_width) {
  if (const std::optional<LongJobProgressLine> line = long_job_progress_line(app)) {
    show_job_progress(app, *line, available_width);
    return;
  }
  const StatusLine& status = app.status;
  if (status.message) {
    const std::string fitted = fit_status_message(
        *status.message, std::max(available_width, 0.0f),
        [](std::string_view text) { return text_width(text); });
    const std::string shown = icon_text(fitted);
    align_right(ImGui::CalcTextSize(shown.c_str()).x, available_width);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          colour(status.error ? kStatusErrorColour : kStatusOkColour));
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
    app.widget_trace.record_item(fitted);
    if (fitted != *status.message) show_hover_text(app, *status.message);
    return;
  }
  const std::string hint = platform_shortcut_text(kShortcutHint.get());
  // Measured in bytes of the text, not in characters.
  const bool fits = available_width > 6.0f * static_cast<float>(hint.size());
  const char* shown = fits ? hint.c_str() : kHintGlyph;
  align_right(ImGui::CalcTextSize(shown).x, available_width);
  ImGui::TextUnformatted(shown);
  app.widget_trace.record_item(shown);
  if (!fits) show_hover_text(app, hint);
}

}  // namespace morv
