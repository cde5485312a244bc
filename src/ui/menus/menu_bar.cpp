// Sections: the menus and window buttons · the quick controls.
#include "ui/menus/menu_bar.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/settings_report.hpp"
#include "app/view_actions.hpp"
#include "imgui.h"
#include "prefs/language_choice.hpp"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

using MenuBody = void (*)(App&, const WindowBodies&);

constexpr std::array<MenuBody, 6> kLeadingMenus{file_menu,  edit_menu, layer_menu,
                                                image_menu, view_menu, filters_menu};
constexpr std::array<MenuBody, 2> kTrailingMenus{preferences_menu, about_menu};

void menu(App& app, const WindowBodies& bodies, const UiText& title, MenuBody body) {
  const char* label = title.get();
  // The title's rectangle as the toolkit lays it out in a menu bar: the text
  // with half the item spacing on each side.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = text_width(label) + ImGui::GetStyle().ItemSpacing.x;
  app.widget_trace.record_rect(label, at.x, at.y, at.x + width, at.y + ImGui::GetFrameHeight());
  if (ImGui::BeginMenu(label)) {
    body(app, bodies);
    ImGui::EndMenu();
  }
}

void window_button(App& app, const UiText& label, bool& open_state) {
  if (ImGui::MenuItem(label.get())) open_state = !open_state;
  app.widget_trace.record_item(label.get());
}

// A plain button of the bar; true when clicked.
bool quick_button(App& app, const char* label, const char* id, const UiText& hover,
                  bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  const std::string shown = icon_text(label) + id;
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(label);
  ImGui::EndDisabled();
  show_hover_text(app, hover.get(), true);
  return clicked;
}

void language_label(App& app, const char* label, Language language) {
  const bool current = current_language() == language;
  const bool clicked = ImGui::Selectable(label, current, 0, ImVec2(text_width(label), 0.0f));
  app.widget_trace.record_item(label);
  if (clicked && !current) report_settings_save(app, set_language(language, *app.env));
}

// The group's measured width, as laid out with the bar's item spacing.
float quick_controls_width(const App& app) {
  const float widths[] = {button_width(kUndoGlyph),
                          button_width(kRedoGlyph),
                          kVerticalSeparatorWidth,
                          button_width(kMinusSign),
                          button_width(zoom_percent_label(app.view.zoom)),
                          button_width("+"),
                          kVerticalSeparatorWidth,
                          text_width("FR"),
                          text_width("EN")};
  float total = ImGui::GetStyle().ItemSpacing.x * static_cast<float>(std::size(widths) - 1);
  for (float w : widths) total += w;
  return total;
}

float row_right_end() { return ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x; }

}  // namespace

bool menu_bar(App& app, const WindowBodies& bodies) {
  for (size_t i = 0; i < kLeadingMenus.size(); ++i) {
    menu(app, bodies, kLeadingMenuTitles[i], kLeadingMenus[i]);
  }
  if (bodies.histogram) window_button(app, kWindowButtonLabels[0], app.histogram_open);
  if (bodies.lut) window_button(app, kWindowButtonLabels[1], app.lut_open);
  if (bodies.perspective) window_button(app, kWindowButtonLabels[2], app.perspective_open);
  for (size_t i = 0; i < kTrailingMenus.size(); ++i) {
    menu(app, bodies, kTrailingMenuTitles[i], kTrailingMenus[i]);
  }
  // Past the window's edge a control could be neither seen nor clicked.
  if (row_right_end() - quick_controls_width(app) < ImGui::GetCursorPosX()) return false;
  menu_bar_quick_controls(app);
  return true;
}

void menu_bar_quick_controls(App& app, bool own_row) {
  // The bar's menu style: 2 points beside a button's text, no frame at rest.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, style.FramePadding.y));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);

  // The toolkit lays rows out from the left only: the group starts where its
  // measured width makes it end at the row's right end. Window coordinates:
  // SameLine(x) would count from the bar's inner start.
  // On a row of their own the toolkit widens the last label's box by half
  // the item spacing; it must still end inside the window.
  const float end = row_right_end() - (own_row ? style.ItemSpacing.x * 0.5f : 0.0f);
  ImGui::SetCursorPosX(std::max(end - quick_controls_width(app), ImGui::GetCursorPosX()));
  // The bar lays its items side by side by itself; a row of their own needs
  // to be told.
  const auto next = [own_row] {
    if (own_row) ImGui::SameLine();
  };

  if (quick_button(app, kUndoGlyph, "###undo", kUndoHover, !app.history.undo_list.empty())) {
    app.undo();
  }
  next();
  if (quick_button(app, kRedoGlyph, "###redo", kRedoHover, !app.history.redo_list.empty())) {
    app.redo();
  }
  next();
  vertical_separator();
  next();
  if (quick_button(app, kMinusSign, "###zoom_out", kQuickZoomOutHover)) {
    zoom_view_about_center(app, kZoomOutFactor);
  }
  next();
  // Read after "−" acted, so its effect shows at once.
  if (quick_button(app, zoom_percent_label(app.view.zoom).c_str(), "###zoom_reset",
                   kResetZoomHover)) {
    reset_view_zoom(app);
  }
  next();
  if (quick_button(app, "+", "###zoom_in", kQuickZoomInHover)) {
    zoom_view_about_center(app, kZoomInFactor);
  }
  next();
  vertical_separator();
  next();
  language_label(app, "FR", Language::Fr);
  next();
  language_label(app, "EN", Language::En);

  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace morv
