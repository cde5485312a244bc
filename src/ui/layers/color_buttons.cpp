#include "ui/layers/color_buttons.hpp"

#include "app/app.hpp"
#include "imgui.h"
#include "num.hpp"

namespace morv {
namespace {

constexpr ImGuiColorEditFlags kFlags = ImGuiColorEditFlags_NoInputs |
                                       ImGuiColorEditFlags_NoLabel |
                                       ImGuiColorEditFlags_AlphaPreviewHalf;

float to_unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

}  // namespace

float color_button_side() { return ImGui::GetFrameHeight(); }

bool rgba_button(App& app, const char* id, const char* trace, Rgba& color) {
  float shown[4] = {to_unit(color[0]), to_unit(color[1]), to_unit(color[2]), to_unit(color[3])};
  const bool edited = ImGui::ColorEdit4(id, shown, kFlags | ImGuiColorEditFlags_AlphaBar);
  app.widget_trace.record_item(trace);
  if (!edited) return false;
  const Rgba before = color;
  for (size_t i = 0; i < 4; ++i) color[i] = round_byte(shown[i] * 255.0f);
  return color != before;
}

bool rgb_button(App& app, const char* id, const char* trace, uint8_t* rgb) {
  float shown[3] = {to_unit(rgb[0]), to_unit(rgb[1]), to_unit(rgb[2])};
  const bool edited = ImGui::ColorEdit3(id, shown, kFlags);
  app.widget_trace.record_item(trace);
  if (!edited) return false;
  bool changed = false;
  for (size_t i = 0; i < 3; ++i) {
    const uint8_t byte = round_byte(shown[i] * 255.0f);
    changed = changed || byte != rgb[i];
    rgb[i] = byte;
  }
  return changed;
}

}  // namespace morv
