/*
 * Draws the small ImGui pieces that bars and windows share, and measures their texts. Text takes
 * one of two routes. As a toolkit label, "##" starts an id and hides what follows. As a user's
 * text, the widget gets a hidden label and the text is painted over it through the draw list. The
 * helpers keep no state of their own, and those that record write to app.widget_trace. Several
 * work on the last submitted item, so the order of calls around them matters.
 */
#include "ui/widgets.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "base/num_format.hpp"
#include "ui/icon_text.hpp"

namespace morv {

// Asks about the last submitted item, so the call has to come right after the widget it explains,
// before any other widget is drawn.
void show_hover_text(App& app, std::string_view text, bool when_disabled) {
  // ImGui reports a disabled item as not hovered unless this flag is passed.
  const ImGuiHoveredFlags flags = when_disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0;
  if (!ImGui::IsItemHovered(flags)) return;
  show_tooltip_text(app, text);
}

void show_tooltip_text(App& app, std::string_view text) {
  // Every hover text passes here, so the key chords of all of them are
  // written as this platform writes them.
  const std::string text_here = platform_shortcut_text(text);
  const std::string shown = icon_text(text_here);
  // The "%s" keeps a percent sign inside the text from being read as a format. The trace gets the
  // text as it was before icon_text.
  ImGui::SetTooltip("%s", shown.c_str());
  app.widget_trace.record_hover_text(text_here);
}

bool recorded_button(App& app, std::string_view label) {
  // A string_view need not end in a null character, which ImGui::Button relies on, hence the copy.
  const std::string text(label);
  const bool clicked = ImGui::Button(text.c_str());
  app.widget_trace.record_item(label);
  return clicked;
}

void vertical_separator() {
  const float height = ImGui::GetFrameHeight();
  // Taken before Dummy, which moves the cursor past the reserved space; the line is then drawn
  // back inside it.
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kVerticalSeparatorWidth, height));
  const float x = pos.x + kVerticalSeparatorWidth * 0.5f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x, pos.y), ImVec2(x, pos.y + height),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

void horizontal_separator() {
  constexpr float kHeight = 6.0f;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, kHeight));
  const float y = pos.y + kHeight * 0.5f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + width, y),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

float text_width(std::string_view text) {
  const std::string shown = icon_text(text);
  // The true leaves out everything from "##" on, as a label is drawn: "Save##3" is as wide as
  // "Save".
  return ImGui::CalcTextSize(shown.c_str(), nullptr, true).x;
}

float button_width(std::string_view label) {
  return text_width(label) + 2.0f * ImGui::GetStyle().FramePadding.x;
}

std::string zoom_percent_label(float zoom) {
  const float percent = zoom * 100.0f;
  return format_fixed(percent, 0) + " %";
}

float user_text_width(std::string_view text) {
  const std::string shown = icon_text(text);
  // With false, "a##b" is measured whole, matching what draw_in_item paints.
  return ImGui::CalcTextSize(shown.c_str(), nullptr, false).x;
}

namespace {

// The text inside the last item from `left` on, centred vertically, clipped
// to the item.
void draw_in_item(const std::string& shown, float left) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Half the spare height goes above the text: a 14-point line in a 20-point item starts 3 points
  // down.
  const float y = min.y + (max.y - min.y - ImGui::GetTextLineHeight()) * 0.5f;
  const ImVec4 clip(min.x, min.y, max.x, max.y);
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(left, y),
                                      ImGui::GetColorU32(ImGuiCol_Text), shown.c_str(),
                                      shown.c_str() + shown.size(), 0.0f, &clip);
}

std::string hidden_label(const char* id) { return std::string("##") + id; }

}  // namespace

bool user_text_selectable(const char* id, std::string_view text, bool selected, int flags,
                          float width, float height) {
  const std::string shown = icon_text(text);
  const float text_w = ImGui::CalcTextSize(shown.c_str(), nullptr, false).x;
  // Without a width, the text's: a window that fits its content fits it.
  const ImVec2 size(width > 0.0f ? width : text_w, std::max(height, 0.0f));
  // Where the toolkit puts a selectable's own label: from the cursor (the
  // highlight reaches into the item spacing), by the selectable text align.
  const float left = ImGui::GetCursorScreenPos().x +
                     std::max(size.x - text_w, 0.0f) * ImGui::GetStyle().SelectableTextAlign.x;
  // Submitting the selectable moves the cursor, so `left` had to be worked out first. With width
  // 100, text 60 and align 0.5, the text starts 20 points in.
  const bool clicked = ImGui::Selectable(hidden_label(id).c_str(), selected, flags, size);
  draw_in_item(shown, left);
  return clicked;
}

bool user_text_button(const char* id, std::string_view text) {
  const std::string shown = icon_text(text);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  // The size is given because ImGui would otherwise fit the button to its visible label, which is
  // empty here.
  const ImVec2 size(ImGui::CalcTextSize(shown.c_str(), nullptr, false).x + 2.0f * padding.x,
                    ImGui::GetFrameHeight());
  const bool clicked = ImGui::Button(hidden_label(id).c_str(), size);
  draw_in_item(shown, ImGui::GetItemRectMin().x + padding.x);
  return clicked;
}

uint32_t held_widget() { return ImGui::GetActiveID(); }

}  // namespace morv
