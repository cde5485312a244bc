#include "ui/color_picker.hpp"

#include <algorithm>
#include <string>

#include "app/commands/color_choice.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "base/num.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

// What the picker and its preview squares share with the button.
ImGuiColorEditFlags shared_flags(bool alpha) {
  return ImGuiColorEditFlags_AlphaPreviewHalf |
         (alpha ? ImGuiColorEditFlags_AlphaBar : ImGuiColorEditFlags_NoAlpha);
}

ImVec4 as_vec(const float* color, bool alpha) {
  return ImVec4(color[0], color[1], color[2], alpha ? color[3] : 1.0f);
}

// The colour the picker opened with, kept in the button's id scope.
struct Original {
  ImGuiID keys[4];
  explicit Original(ImGuiStorage* storage)
      : keys{ImGui::GetID("original_r"), ImGui::GetID("original_g"), ImGui::GetID("original_b"),
             ImGui::GetID("original_a")},
        storage_(storage) {}
  void keep(const float* color, bool alpha) {
    for (int i = 0; i < (alpha ? 4 : 3); ++i) storage_->SetFloat(keys[i], color[i]);
  }
  float get(int i) const { return storage_->GetFloat(keys[i], 1.0f); }

 private:
  ImGuiStorage* storage_;
};

// The side preview: the colour now and the one the picker opened with.
bool side_preview(float* color, bool alpha, const Original& original) {
  const float square = ImGui::GetFrameHeight();
  const ImVec2 size(square * 3.0f, square * 2.0f);
  bool changed = false;
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::BeginGroup();
  ImGui::TextUnformatted(kPickerCurrentLabel.get());
  ImGui::ColorButton("##current", as_vec(color, alpha), shared_flags(alpha), size);
  ImGui::TextUnformatted(kPickerOriginalLabel.get());
  const ImVec4 before(original.get(0), original.get(1), original.get(2),
                      alpha ? original.get(3) : 1.0f);
  if (ImGui::ColorButton("##original", before, shared_flags(alpha), size)) {
    color[0] = before.x;
    color[1] = before.y;
    color[2] = before.z;
    if (alpha) color[3] = before.w;
    changed = true;
  }
  ImGui::EndGroup();
  return changed;
}

// The hexadecimal field, on the rule of the bars' colour field: the colour
// follows the typing once the text is 3, 6 or 8 digits ("#" or not) and
// nothing else changes it. The toolkit's own field reads every partial text
// as a colour ("F8" as dark red), and not "F80" as its short form.
bool hex_field(float* color, bool alpha, float width) {
  Rgba bytes{0, 0, 0, 255};
  for (size_t i = 0; i < (alpha ? 4u : 3u); ++i) bytes[i] = round_byte(color[i] * 255.0f);
  // Rebuilt every frame: the toolkit keeps its own copy while the field is
  // active and hands the whole new text back at each edit.
  std::string text = canonical_hex_text(bytes);
  ImGui::SetNextItemWidth(width);
  if (!ImGui::InputTextWithHint("##hex", "#RRGGBB", &text, ImGuiInputTextFlags_AutoSelectAll)) {
    return false;
  }
  const std::optional<Rgba> typed = parse_hex_color(text);
  if (!typed) return false;
  for (size_t i = 0; i < (alpha ? 4u : 3u); ++i) color[i] = static_cast<float>((*typed)[i]) / 255.0f;
  return true;
}

}  // namespace

bool color_picker_button(const char* id, float* color, bool alpha) {
  ImGui::PushID(id);
  Original original(ImGui::GetStateStorage());
  bool changed = false;
  if (ImGui::ColorButton("##button", as_vec(color, alpha), shared_flags(alpha))) {
    original.keep(color, alpha);
    ImGui::OpenPopup("picker");
  }
  // The button stays the last item for the caller's trace and hover text.
  const ImGuiLastItemData button_item = GImGui->LastItemData;
  if (ImGui::BeginPopup("picker")) {
    const ImGuiContext& g = *GImGui;
    const ImGuiColorEditFlags flags = shared_flags(alpha) | ImGuiColorEditFlags_DisplayRGB |
                                      ImGuiColorEditFlags_DisplayHSV |
                                      ImGuiColorEditFlags_NoLabel |
                                      ImGuiColorEditFlags_NoSidePreview;
    const float width = ImGui::GetFrameHeight() * 12.0f;
    ImGui::SetNextItemWidth(width);
    changed |= alpha ? ImGui::ColorPicker4("##picker", color, flags)
                     : ImGui::ColorPicker3("##picker", color, flags);
    changed |= side_preview(color, alpha, original);
    changed |= hex_field(color, alpha, width);
    // A field of the picker has the keyboard: the event loop must not sleep
    // between keys, or keys typed quickly reach one frame together and the
    // shortcuts, which learn of the field a frame late, take some of them.
    if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID &&
        g.ActiveIdWindow == ImGui::GetCurrentWindow()) {
      request_repaint();
    }
    ImGui::EndPopup();
  }
  ImGui::PopID();
  GImGui->LastItemData = button_item;
  return changed;
}

}  // namespace morv
