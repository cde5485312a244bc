#include "ui/strong_label.hpp"

#include <string>

#include "app/app.hpp"
#include "imgui.h"
#include "ui/fonts.hpp"
#include "ui/icon_text.hpp"

namespace morv {

void strong_label(App& app, std::string_view text) {
  const std::string shown = icon_text(text);
  // The face must belong to this context's atlas: a context whose fonts were
  // never installed (some headless tests) draws in its current font.
  ImFont* strong = strong_font();
  if (strong && !ImGui::GetIO().Fonts->Fonts.contains(strong)) strong = nullptr;
  if (strong) ImGui::PushFont(strong);
  ImGui::TextUnformatted(shown.c_str());
  if (strong) ImGui::PopFont();
  app.widget_trace.record_item(text);
}

}  // namespace morv
