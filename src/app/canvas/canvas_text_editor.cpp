#include "app/canvas/canvas_text_editor.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/gestures/text_tool.hpp"
#include "app/text_field_focus.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "model/text_geometry.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

TextItem* edited_item(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  if (!layer || !app.gesture.text_edit.text_id) return nullptr;
  for (TextItem& item : layer->texts) {
    if (item.id == *app.gesture.text_edit.text_id) return &item;
  }
  return nullptr;
}

// The item's own family once the interface has loaded it (asked for through
// the frame's output, served between frames); the interface face until then.
ImFont* editor_font(App& app, const TextItem& item) {
  const FontFamily family = text_font_family(item);
  const auto* named = std::get_if<std::string>(&family);
  if (!named) return ImGui::GetFont();
  // The interface loads a family's upright face only.
  std::string_view name = *named;
  if (name.ends_with(kItalicFamilySuffix)) name.remove_suffix(kItalicFamilySuffix.size());
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (font->ConfigData && name == font->ConfigData->Name) return font;
  }
  std::vector<std::string>& wanted = app.frame_output.ui_families_wanted;
  if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) wanted.emplace_back(name);
  return ImGui::GetFont();
}

int resize_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace

float text_editor_font_size(const TextItem& item) { return std::clamp(item.size, 12.0f, 48.0f); }

int text_editor_rows(std::string_view text) {
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  return std::max(4, lines);
}

void show_canvas_text_editor(App& app, const FrameInput& input, const ViewTransform& view) {
  if (!app.gesture.text_edit.active()) return;
  TextItem* item = edited_item(app);
  // Gone from the active layer (another layer made active, an undo): the
  // edit still ends properly, so that a blank item does not stay behind.
  if (!item || input_escape_pressed(input)) {
    end_text_edit(app);
    return;
  }
  const uint64_t id = item->id;
  const Vec2 anchor = view.doc_to_screen(item->pos);
  ImGui::SetNextWindowPos(ImVec2(anchor.x, anchor.y));
  const std::string window = "##text_editor_" + std::to_string(id);
  ImGui::Begin(window.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
  ImFont* font = editor_font(app, *item);
  ImGui::PushFont(font);
  ImGui::SetWindowFontScale(text_editor_font_size(*item) / font->FontSize);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
  const bool focus_asked = app.gesture.text_edit.focus_request;
  if (focus_asked) {
    ImGui::SetKeyboardFocusHere();
    app.gesture.text_edit.focus_request = false;
  }
  const float height =
      static_cast<float>(text_editor_rows(item->text)) * ImGui::GetTextLineHeight() + 2.0f * 2.0f;
  std::string& text = item->text;
  keep_typing_for_field(ImGui::GetID("##text"));
  const bool changed =
      ImGui::InputTextEx("##text", tr("Tapez votre texte…", "Type your text…").data(), text.data(),
                         static_cast<int>(text.capacity()) + 1, ImVec2(kTextEditorWidth, height),
                         static_cast<ImGuiInputTextFlags>(ImGuiInputTextFlags_Multiline) |
                             ImGuiInputTextFlags_CallbackResize,
                         resize_text, &text);
  const bool lost_focus = ImGui::IsItemDeactivated();
  // The toolkit gives the field the focus a frame after it is asked for and
  // reports it a frame later: until then the window must not go idle, or the
  // field would take the keyboard only with the next input.
  const bool focus_pending =
      focus_asked || (ImGui::IsItemActive() && !ImGui::GetIO().WantTextInput);
  if (focus_pending) request_repaint();
  // For the window tests: keys sent from now on are typed into the field.
  if (ImGui::IsItemActive() && ImGui::GetIO().WantTextInput) {
    app.widget_trace.record_item("text_editor");
  }
  ImGui::PopStyleVar();
  ImGui::PopFont();
  ImGui::End();
  if (changed) mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
  if (lost_focus) end_text_edit(app);
}

}  // namespace morv
