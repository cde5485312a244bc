#include "app/text_field_focus.hpp"

#include "app/app.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace morv {
namespace {

// The toolkit edits one text field at a time and keeps its state under the
// field's id while it is the active item.
bool toolkit_text_field_active() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context && context->ActiveId != 0 && context->ActiveId == context->InputTextState.ID;
}

// At most this many letters are kept for a field that never takes the focus.
constexpr int kKeptLetters = 64;

}  // namespace

bool text_field_has_keyboard(const App& app, const FrameInput& input) {
  return input.keys.focus || toolkit_text_field_active() || app.layer_rename.text.has_value() ||
         app.gesture.text_edit.active() || app.rebinding_command.has_value() ||
         app.rebinding_tool.has_value();
}

void keep_typing_for_field(ImGuiID field) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  ImGui::PushID(static_cast<int>(field));
  const ImGuiID count_key = ImGui::GetID("typed_ahead");
  ImGui::PopID();
  const auto key = [&](int i) { return ImHashData(&i, sizeof i, count_key); };
  // Only from the frame just before: a field that went without taking the
  // focus leaves nothing for a later one under its id.
  const ImGuiID frame_key = ImHashStr("frame", 0, count_key);
  const int frame = ImGui::GetFrameCount();
  const int kept = storage->GetInt(frame_key, -1) == frame - 1 ? storage->GetInt(count_key, 0) : 0;
  storage->SetInt(frame_key, frame);
  ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
  if (ImGui::GetActiveID() != field) {
    // Kept through the frame the field takes the focus in: the toolkit
    // selects the whole text then, what is typed in that frame included.
    int n = kept;
    for (const ImWchar c : queue) {
      if (n < kKeptLetters) storage->SetInt(key(n++), c);
    }
    storage->SetInt(count_key, n);
    return;
  }
  if (kept == 0) return;
  ImVector<ImWchar> typed;
  for (int i = 0; i < kept; ++i) typed.push_back(static_cast<ImWchar>(storage->GetInt(key(i))));
  for (const ImWchar c : queue) typed.push_back(c);
  queue.swap(typed);
  storage->SetInt(count_key, 0);
}

}  // namespace morv
