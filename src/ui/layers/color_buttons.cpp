#include "ui/layers/color_buttons.hpp"

#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "base/num.hpp"
#include "ui/color_picker.hpp"

namespace morv {
namespace {

float to_unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

// The open picker of the button just drawn, traced as "<trace>:picker" so
// that a window test can aim into it. The toolkit names the popup after the
// id "picker" inside the button's own id scope.
void trace_picker(App& app, const char* id, const char* trace) {
  ImGui::PushID(id);
  const ImGuiID popup = ImGui::GetID("picker");
  ImGui::PopID();
  char name[32];
  std::snprintf(name, sizeof name, "##Popup_%08x", popup);
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  if (!window || !window->Active) return;
  app.widget_trace.record_rect(std::string(trace) + ":picker", window->Pos.x, window->Pos.y,
                               window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
}

}  // namespace

float color_button_side() { return ImGui::GetFrameHeight(); }

bool rgba_button(App& app, const char* id, const char* trace, Rgba& color) {
  float shown[4] = {to_unit(color[0]), to_unit(color[1]), to_unit(color[2]), to_unit(color[3])};
  const bool edited = color_picker_button(id, shown, true);
  app.widget_trace.record_item(trace);
  trace_picker(app, id, trace);
  if (!edited) return false;
  const Rgba before = color;
  for (size_t i = 0; i < 4; ++i) color[i] = round_byte(shown[i] * 255.0f);
  return color != before;
}

bool rgb_button(App& app, const char* id, const char* trace, uint8_t* rgb) {
  float shown[3] = {to_unit(rgb[0]), to_unit(rgb[1]), to_unit(rgb[2])};
  const bool edited = color_picker_button(id, shown, false);
  app.widget_trace.record_item(trace);
  trace_picker(app, id, trace);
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
