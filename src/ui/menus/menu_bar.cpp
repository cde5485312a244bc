// Sections: the menus and window buttons · the quick controls.
#include "ui/menus/menu_bar.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/view_actions.hpp"
#include "imgui.h"
#include "imgui_internal.h"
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
  if (clicked && !current) set_language(app, language);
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

// One title of the bar: a menu, or the button of a floating window.
struct BarItem {
  const UiText* label;
  MenuBody menu = nullptr;
  bool* open_state = nullptr;
};

// The bar's titles in order; a window button only once its window has a body.
std::vector<BarItem> bar_items(App& app, const WindowBodies& bodies) {
  std::vector<BarItem> items;
  for (size_t i = 0; i < kLeadingMenus.size(); ++i) {
    items.push_back({&kLeadingMenuTitles[i], kLeadingMenus[i]});
  }
  if (bodies.histogram) items.push_back({&kWindowButtonLabels[0], nullptr, &app.histogram_open});
  if (bodies.lut) items.push_back({&kWindowButtonLabels[1], nullptr, &app.lut_open});
  if (bodies.perspective) {
    items.push_back({&kWindowButtonLabels[2], nullptr, &app.perspective_open});
  }
  for (size_t i = 0; i < kTrailingMenus.size(); ++i) {
    items.push_back({&kTrailingMenuTitles[i], kTrailingMenus[i]});
  }
  return items;
}

// The room a title takes: its text with half the item spacing on each side.
float item_width(const BarItem& item) {
  return text_width(item.label->get()) + ImGui::GetStyle().ItemSpacing.x;
}

void draw_item(App& app, const WindowBodies& bodies, const BarItem& item) {
  if (item.menu) {
    menu(app, bodies, *item.label, item.menu);
  } else {
    window_button(app, *item.label, *item.open_state);
  }
}

}  // namespace

MenuBarFit menu_bar(App& app, const WindowBodies& bodies) {
  const std::vector<BarItem> items = bar_items(app, bodies);
  MenuBarFit fit;
  for (fit.items_shown = 0; fit.items_shown < items.size(); ++fit.items_shown) {
    // Past the window's edge a title could be neither seen nor clicked.
    const BarItem& item = items[fit.items_shown];
    if (ImGui::GetCursorPosX() + item_width(item) > row_right_end()) break;
    draw_item(app, bodies, item);
  }
  fit.quick_controls_in_bar =
      fit.items_shown == items.size() &&
      row_right_end() - quick_controls_width(app) >= ImGui::GetCursorPosX();
  if (fit.quick_controls_in_bar) menu_bar_quick_controls(app);
  return fit;
}

void menu_bar_second_row(App& app, const WindowBodies& bodies, size_t items_shown) {
  const std::vector<BarItem> items = bar_items(app, bodies);
  if (items_shown < items.size()) {
    // Laid out as in the bar: side by side, their menus opening below.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiLayoutType layout = window->DC.LayoutType;
    window->DC.LayoutType = ImGuiLayoutType_Horizontal;
    // A title that would pass the right edge starts a line of its own.
    const auto next_fits = [](float width) {
      ImGui::SameLine();
      if (ImGui::GetCursorPosX() + width > row_right_end()) ImGui::NewLine();
    };
    for (size_t i = items_shown; i < items.size(); ++i) {
      if (i > items_shown) next_fits(item_width(items[i]));
      draw_item(app, bodies, items[i]);
    }
    window->DC.LayoutType = layout;
    next_fits(quick_controls_width(app) + ImGui::GetStyle().ItemSpacing.x * 0.5f);
  }
  menu_bar_quick_controls(app, true);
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
