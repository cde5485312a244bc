// The canvas's right-click menu in whole frames: opened only with the Select
// tool, its content by selection, its entries acting on a click or on a
// release over them, and its closing.
#include "ui/menus/canvas_context_menu.hpp"

#include <gtest/gtest.h>

#include "app/canvas/canvas_view.hpp"
#include "app/commands/document/document_actions.hpp"
#include "support/ui_driver.hpp"
#include "ui/windows/refine_controls.hpp"

namespace morv {
namespace {

using testing::UiDriver;

void set_mouse_button(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }

// Two strokes across the middle of the document; returns their ids.
std::pair<uint64_t, uint64_t> two_strokes(App& app) {
  for (float x : {540.0f, 680.0f}) {
    Stroke s;
    s.color = {10, 10, 10, 255};
    s.points = {{{x, 400.0f}, 12.0f}, {{x + 60.0f, 400.0f}, 12.0f}};
    add_stroke_element(app, s);
  }
  const auto& strokes = app.document.layers[0].strokes;
  return {strokes[0].id, strokes[1].id};
}

class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override { ui.frame(); }
  Vec2 screen_of(Vec2 doc) {
    return view_transform_of(ui.app().view, ui.app().canvas_rect).doc_to_screen(doc);
  }
  // The bars above the canvas follow the tool, and the page moves with the
  // canvas: the point is found once the layout has settled.
  void right_click_at(Vec2 doc) {
    ui.frame();
    ui.frame();
    const Vec2 p = screen_of(doc);
    ui.pointer_frame(p.x, p.y, false);
    set_mouse_button(1, true);
    ui.frame();
    set_mouse_button(1, false);
    ui.frame();
    ui.frame();
  }
  // The texts drawn in the menu's window; empty while it is closed.
  std::vector<std::string> menu_rows() const {
    std::vector<std::string> rows;
    const RecordedWidget* menu = ui.widgets().find("canvas_context_menu");
    if (!menu) return rows;
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      if (w.window == menu->window && w.label != "canvas_context_menu") rows.push_back(w.label);
    }
    return rows;
  }
  UiDriver ui;
};

TEST_F(ContextMenu, OnlyWithTheSelectTool) {
  App& app = ui.app();
  two_strokes(app);
  app.tool = Tool::Brush;
  right_click_at({560.0f, 400.0f});
  EXPECT_TRUE(menu_rows().empty());

  app.tool = Tool::Select;
  right_click_at({560.0f, 400.0f});
  EXPECT_EQ(menu_rows().size(), 8u);
  // Closed as soon as the tool changes.
  app.tool = Tool::Brush;
  ui.frame();
  ui.frame();
  app.tool = Tool::Select;
  ui.frame();
  EXPECT_TRUE(menu_rows().empty());
}

TEST_F(ContextMenu, SelectionRulesAndEntries) {
  App& app = ui.app();
  app.tool = Tool::Select;
  const auto [first, second] = two_strokes(app);

  // Empty canvas, nothing selected: one line and nothing else.
  right_click_at({640.0f, 600.0f});
  EXPECT_EQ(menu_rows(), std::vector<std::string>{"Aucun élément sélectionné."});
  ui.press_escape();
  EXPECT_TRUE(menu_rows().empty()) << "Escape closes the menu";

  // An unselected element becomes the selection alone.
  app.selection.insert(second);
  right_click_at({560.0f, 400.0f});
  EXPECT_EQ(app.selection.size(), 1u);
  EXPECT_TRUE(app.selection.contains(first));
  const std::vector<std::string> entries = {"Dupliquer (Ctrl+D)",
                                            "Supprimer (Suppr)",
                                            "Copier le style (Ctrl+Alt+C)",
                                            "Coller le style (Ctrl+Alt+V)",
                                            "Premier plan (Ctrl+Shift+])",
                                            "Avancer (Ctrl+])",
                                            "Reculer (Ctrl+[)",
                                            "Arrière-plan (Ctrl+Shift+[)"};
  EXPECT_EQ(menu_rows(), entries);
  ui.press_escape();

  // A selected element keeps the whole selection.
  app.selection.insert(second);
  right_click_at({560.0f, 400.0f});
  EXPECT_EQ(app.selection.size(), 2u);

  // A click acts on the whole selection and closes the menu.
  ui.click("Dupliquer (Ctrl+D)");
  EXPECT_EQ(app.document.layers[0].strokes.size(), 4u);
  ui.frame();
  EXPECT_TRUE(menu_rows().empty());
}

// A press that began before the menu opened (a touch held on the canvas),
// released over an entry within the drag threshold.
TEST(ContextMenuBody, ActsOnAReleaseItDidNotSeePressed) {
  UiDriver ui;
  App& app = ui.app();
  two_strokes(app);
  app.selection.insert(app.document.layers[0].strokes[0].id);
  ImGuiIO& io = ImGui::GetIO();
  bool open_now = false;
  const auto draw = [&] {
    ui.draw_alone("host", [&] {
      if (open_now) ImGui::OpenPopup(kCanvasContextMenuId);
      open_now = false;
      if (ImGui::BeginPopup(kCanvasContextMenuId)) {
        app.widget_trace.record_window("canvas_context_menu");
        canvas_context_menu(app);
        ImGui::EndPopup();
      }
    });
  };
  io.MouseDragThreshold = 2000.0f;
  io.MousePos = ImVec2(700.0f, 600.0f);
  io.MouseDown[0] = true;
  draw();
  open_now = true;
  draw();
  draw();
  const RecordedWidget entry = ui.find("Copier le style (Ctrl+Alt+C)");
  io.MousePos = ImVec2(entry.centre_x(), entry.centre_y());
  draw();
  io.MouseDown[0] = false;
  draw();
  io.MouseDragThreshold = 6.0f;
  EXPECT_EQ(app.status.message, "Style copié.");
  draw();
  EXPECT_FALSE(ui.shown("Copier le style (Ctrl+Alt+C)")) << "closed after acting";
}

TEST(RefineControls, RadiusHeldToItsRangeAndFlagsOnlyOnClick) {
  UiDriver ui;
  App& app = ui.app();
  float radius = 0.0f;
  bool apply = false;
  bool cancel = false;
  const auto draw = [&] {
    apply = cancel = false;
    ui.draw_alone("refine", [&] {
      refine_radius_slider(app, radius);
      ImGui::Dummy(ImVec2(0.0f, 6.0f));
      refine_dialog_buttons(app, apply, cancel);
    });
  };
  draw();
  EXPECT_EQ(radius, 1.0f) << "no radius yet: the smallest";
  EXPECT_TRUE(ui.shown("Rayon (px) :") && ui.shown("Appliquer") && ui.shown("Annuler"));
  const RecordedWidget slider = ui.find("refine_radius");
  ImGuiIO& io = ImGui::GetIO();
  const auto drag_to = [&](float x) {
    io.MousePos = ImVec2(slider.centre_x(), slider.centre_y());
    draw();
    io.MouseDown[0] = true;
    draw();
    io.MousePos = ImVec2(x, slider.centre_y());
    draw();
    io.MouseDown[0] = false;
    draw();
  };
  drag_to(slider.max_x + 500.0f);
  EXPECT_EQ(radius, 60.0f);
  drag_to(slider.min_x - 500.0f);
  EXPECT_EQ(radius, 1.0f);
  EXPECT_FALSE(apply || cancel) << "no flag without a click on its button";

  for (const char* button : {"Appliquer", "Annuler"}) {
    const RecordedWidget w = ui.find(button);
    io.MousePos = ImVec2(w.centre_x(), w.centre_y());
    draw();
    io.MouseDown[0] = true;
    draw();
    io.MouseDown[0] = false;
    draw();
    EXPECT_EQ(apply, button == std::string("Appliquer"));
    EXPECT_EQ(cancel, button == std::string("Annuler"));
    draw();
    EXPECT_FALSE(apply || cancel) << "only in the frame of the click";
  }
  set_current_language(Language::En);
  draw();
  EXPECT_TRUE(ui.shown("Radius (px):") && ui.shown("Apply") && ui.shown("Cancel"));
}

}  // namespace
}  // namespace morv
