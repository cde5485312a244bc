/*
 * Draws labels, buttons, boxes, sliders and colour buttons as one flow of toolkit items that wraps
 * at the row's end. Each control first hands its width to `place`, which picks its spot, then
 * draws itself and is recorded while it is still the toolkit's last item. The width given must
 * therefore match the width drawn, or the wrapping goes wrong. A separator is only a flag until
 * the next `place` settles it, and a hover text must directly follow its control.
 */
#include "ui/toolbar/bar_row.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "imgui.h"
#include "base/num.hpp"
#include "ui/color_picker.hpp"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// The shown text with a language-independent id.
std::string icon_label_with_id(std::string_view text, std::string_view id) {
  // The toolkit restarts its id hash at "###", so the text before it can change freely: "Extract
  // from image###extract" and its French form are the same button, and keep their state when the
  // language changes.
  return icon_text(text) + "###" + std::string(id);
}

// Nothing stands before "###", so the control shows no label but still has its id.
std::string hidden(std::string_view id) { return "###" + std::string(id); }

}  // namespace

// A square box as high as a frame, the inner gap, then the text: with 20, 4 and 50 pixels, 74.
float check_box_width(std::string_view text) {
  return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + text_width(text);
}

float colour_button_width() { return ImGui::GetFrameHeight(); }

// Call it between the popup's begin and end, as it closes the popup being drawn. A negative index
// means the key is not mapped; `false` ignores key repeat.
void close_popup_on_escape() {
  const int key = ImGui::GetKeyIndex(ImGuiKey_Escape);
  if (key >= 0 && ImGui::IsKeyPressed(key, false)) ImGui::CloseCurrentPopup();
}

// The flag is cleared whether or not the separator is drawn, so it never carries over to a later
// item. With a separator of 8, a spacing of 8 and an item of 110, 126 pixels must be free; with
// 100 left, the separator is dropped and the item wraps alone.
void BarRow::place(float width) {
  if (separator_pending_) {
    separator_pending_ = false;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    if (row_.fits(kVerticalSeparatorWidth + spacing + width)) {
      row_.next(kVerticalSeparatorWidth);
      vertical_separator();
    }
  }
  row_.next(width);
}

void BarRow::label(std::string_view text, float next_width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Reserves room for the pair but draws the label only; the control then places itself. A text of
  // 60, a spacing of 8 and a control of 110 ask for 178, so with 150 left the label already wraps.
  place(text_width(text) + (next_width > 0.0f ? spacing + next_width : 0.0f));
  // Level with the framed controls around it.
  ImGui::AlignTextToFramePadding();
  const std::string shown = icon_text(text);
  ImGui::TextUnformatted(shown.c_str());
  app_.widget_trace.record_item(text);
}

void BarRow::hover(std::string_view text) { show_hover_text(app_, text, true); }

bool BarRow::button(std::string_view text, std::string_view id, bool enabled) {
  place(button_width(text));
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(icon_label_with_id(text, id).c_str());
  // Recorded inside the disabled block, so that the trace sees the button's enabled state.
  app_.widget_trace.record_item(text);
  ImGui::EndDisabled();
  return clicked && enabled;
}

bool BarRow::user_button(std::string_view text, const char* id) {
  // The text may contain "##", so it is measured and drawn by the user-text helpers, with the id
  // kept apart; the padding is added for both sides.
  place(user_text_width(text) + 2.0f * ImGui::GetStyle().FramePadding.x);
  const bool clicked = user_text_button(id, text);
  app_.widget_trace.record_item(text);
  return clicked;
}

bool BarRow::small_button(std::string_view text, std::string_view id) {
  place(button_width(text));
  // Level with the framed controls: a small button has no vertical padding.
  ImGui::AlignTextToFramePadding();
  const bool clicked = ImGui::SmallButton(icon_label_with_id(text, id).c_str());
  app_.widget_trace.record_item(text);
  return clicked;
}

bool BarRow::selectable(std::string_view text, std::string_view id, bool selected) {
  const float width = text_width(text);
  place(width);
  ImGui::AlignTextToFramePadding();
  // The explicit width stops the selectable from filling the rest of the line. `selected` only
  // sets the highlight; the caller stores the choice.
  const bool clicked = ImGui::Selectable(icon_label_with_id(text, id).c_str(), selected, 0,
                                         ImVec2(width, 0.0f));
  app_.widget_trace.record_item(text);
  return clicked;
}

bool BarRow::checkbox(std::string_view text, std::string_view id, bool& value) {
  place(check_box_width(text));
  const bool changed = ImGui::Checkbox(icon_label_with_id(text, id).c_str(), &value);
  app_.widget_trace.record_item(text);
  return changed;
}

bool BarRow::radio(std::string_view text, std::string_view id, bool active) {
  place(check_box_width(text));
  // True on a click even if the button is already active; the caller changes the state.
  const bool clicked = ImGui::RadioButton(icon_label_with_id(text, id).c_str(), active);
  app_.widget_trace.record_item(text);
  return clicked;
}

bool BarRow::slider(std::string_view name, float& value, float min, float max,
                    const char* format, float width) {
  place(width);
  ImGui::SetNextItemWidth(width);
  const bool changed = ImGui::SliderFloat(hidden(name).c_str(), &value, min, max, format);
  app_.widget_trace.record_item(name);
  return changed;
}

bool BarRow::slider(std::string_view name, int32_t& value, int32_t min, int32_t max,
                    const char* format) {
  place(kBarSliderWidth);
  ImGui::SetNextItemWidth(kBarSliderWidth);
  // The type tag tells the toolkit how to read the untyped pointers and must match the variables'
  // type. Typed values are clamped as well.
  const bool changed = ImGui::SliderScalar(hidden(name).c_str(), ImGuiDataType_S32, &value, &min,
                                           &max, format, ImGuiSliderFlags_AlwaysClamp);
  app_.widget_trace.record_item(name);
  return changed;
}

bool BarRow::slider(std::string_view name, uint8_t& value, uint8_t min, uint8_t max) {
  place(kBarSliderWidth);
  ImGui::SetNextItemWidth(kBarSliderWidth);
  // With a wider tag the toolkit would write past this single byte.
  const bool changed = ImGui::SliderScalar(hidden(name).c_str(), ImGuiDataType_U8, &value, &min,
                                           &max, "%u", ImGuiSliderFlags_AlwaysClamp);
  app_.widget_trace.record_item(name);
  return changed;
}

bool BarRow::drag(std::string_view name, uint32_t& value, uint32_t min, uint32_t max, float speed,
                  const char* format) {
  // The format itself is measured, prefix included: 80 pixels plus 4 of padding on each side give
  // 88, while a format of 50 gives 58 and keeps the minimum of 70.
  const float width = std::max(kBarDragWidth, text_width(format) + 2.0f * ImGui::GetStyle().FramePadding.x);
  place(width);
  ImGui::SetNextItemWidth(width);
  const bool changed = ImGui::DragScalar(hidden(name).c_str(), ImGuiDataType_U32, &value, speed,
                                         &min, &max, format, ImGuiSliderFlags_AlwaysClamp);
  app_.widget_trace.record_item(name);
  return changed;
}

bool BarRow::drag(std::string_view name, float& value, float speed, const char* format) {
  place(kBarDragWidth);
  ImGui::SetNextItemWidth(kBarDragWidth);
  // Equal bounds of 0 mean no limits to the toolkit.
  const bool changed = ImGui::DragFloat(hidden(name).c_str(), &value, speed, 0.0f, 0.0f, format);
  app_.widget_trace.record_item(name);
  return changed;
}

bool BarRow::color_button(std::string_view name, Rgba& color) {
  place(ImGui::GetFrameHeight());
  // Straight floats: the picker's own colour model, no premultiplied copy.
  float f[4];
  for (int i = 0; i < 4; ++i) f[i] = color[i] / 255.0f;
  const bool changed = color_picker_button(hidden(name).c_str(), f, true);
  app_.widget_trace.record_item(name);
  // Without an edit the bytes are left alone, sparing them the trip through floats.
  if (!changed) return false;
  const Rgba before = color;
  for (int i = 0; i < 4; ++i) color[i] = round_byte(f[i] * 255.0f);
  // The picker can report a move too small to change a byte: from 128, a float of 0.503 gives
  // 128.27, which rounds back to 128, and the result is false.
  return color != before;
}

}  // namespace morv
