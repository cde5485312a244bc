/*
 * Offers two sets of buttons, starter templates and then preset sizes by group, each wrapped to
 * the window's width. Both go through size_button, which measures, places, draws and records one
 * button. A click fills the matching slot in the results for the caller to act on, while Cancel
 * clears the window's open flag directly.
 */
#include "ui/windows/new_from_template_window.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/files/starter_templates.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/body_widgets.hpp"
#include "ui/icon_text.hpp"
#include "ui/strong_label.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 360.0f;

// At least 150 × 40, larger when the text needs it.
ImVec2 size_button_size(const std::string& shown) {
  // With a padding of 4, a text 130 wide needs 138 and gets the minimum of 150; one 160 wide gets
  // 168.
  const ImVec2 text = ImGui::CalcTextSize(shown.c_str());
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  return ImVec2(std::max(kSizeButtonWidth, text.x + 2.0f * pad.x),
                std::max(kSizeButtonHeight, text.y + 2.0f * pad.y));
}

// The same text may stand in two rows (the Facebook banner is a template
// and a preset): the caller's id scope keeps them apart.
bool size_button(App& app, WrapRow& row, size_t index, const std::string& label) {
  const std::string shown = icon_text(label);
  const ImVec2 size = size_button_size(shown);
  // The row must know the final width before the button is drawn, since it decides whether a new
  // line starts.
  row.next(size.x);
  ImGui::PushID(static_cast<int>(index));
  const bool clicked = ImGui::Button(shown.c_str(), size);
  ImGui::PopID();
  app.widget_trace.record_item(label);
  return clicked;
}

}  // namespace

// Puts the size on a second line: "Poster", 800 and 600 give "Poster" above "800×600".
std::string size_button_label(std::string_view name, uint32_t width, uint32_t height) {
  std::string label(name);
  label += '\n';
  label += std::to_string(width);
  label += "×";
  label += std::to_string(height);
  return label;
}

void starter_template_buttons(App& app, std::optional<PickedTemplate>& picked_template) {
  WrapRow row;
  for (size_t i = 0; i < kStarterTemplates.size(); ++i) {
    const StarterTemplate kind = kStarterTemplates[i];
    const TemplateSize size = starter_template_size(kind);
    const std::string label =
        size_button_label(starter_template_name(kind), size.width, size.height);
    if (size_button(app, row, i, label)) {
      // The size travels with the kind, so the caller need not look it up again.
      picked_template = PickedTemplate{kind, size.width, size.height};
    }
  }
}

void document_size_buttons(App& app, const std::vector<DocumentSizePreset>& presets,
                           std::optional<PickedSize>& picked_size) {
  WrapRow row;
  for (size_t i = 0; i < presets.size(); ++i) {
    const DocumentSizePreset& p = presets[i];
    if (size_button(app, row, i, size_button_label(p.name, p.width, p.height))) {
      picked_size = PickedSize{p.width, p.height};
    }
  }
}

void new_from_template_window(App& app, NewFromTemplateResults& results) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  strong_label(app, tr("Avec contenu de départ", "With starter content"));
  ImGui::PushID("templates");
  starter_template_buttons(app, results.picked_template);
  ImGui::PopID();
  ImGui::Separator();
  const std::vector<DocumentSizePresetGroup> groups = document_size_presets();
  for (size_t g = 0; g < groups.size(); ++g) {
    strong_label(app, groups[g].title);
    // Button indices restart at 0 in each group, so the group's number is needed to keep their ids
    // apart.
    ImGui::PushID(static_cast<int>(g));
    document_size_buttons(app, groups[g].presets, results.picked_size);
    ImGui::PopID();
    ImGui::Separator();
  }
  const std::string_view cancel = tr("Annuler", "Cancel");
  if (body_button(app, cancel, cancel)) app.new_from_template_open = false;
}

}  // namespace morv
