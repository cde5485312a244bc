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

}  // namespace

bool text_field_has_keyboard(const App& app, const FrameInput& input) {
  return input.keys.focus || toolkit_text_field_active() || app.layer_rename.text.has_value() ||
         app.gesture.text_edit.active() || app.rebinding_command.has_value() ||
         app.rebinding_tool.has_value();
}

}  // namespace morv
