// Drives the editor's panels on a headless toolkit context: a temporary HOME
// with a settings file, the App built as at start-up, whole frames, and the
// pointer moved onto widgets found by name in the widget recorder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/frame_stages.hpp"
#include "app/panel_layout.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "support/headless_imgui.hpp"
#include "support/temp_folder.hpp"
#include "ui/fonts.hpp"
#include "ui/footer.hpp"
#include "ui/toolbar/top_area.hpp"

namespace morv::testing {

class UiDriver {
 public:
  // `settings`: the settings file's text; none for a first run without one.
  explicit UiDriver(std::optional<std::string> settings = std::string("{}"), float width = 1100.0f,
                    float height = 760.0f)
      : env_(home_.home_env()), gui_(width, height) {
    if (settings) {
      const std::string folder = *env_.user_folder(Env::Folder::Config);
      EXPECT_TRUE(create_folders(folder));
      EXPECT_TRUE(write_file_atomically(folder + "/settings.json", *settings));
    }
    set_current_language(Language::Fr);
    app_ = app_new(env_, install_interface_fonts);
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = kEscapeKey;
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    io.KeyMap[ImGuiKey_Tab] = kTabKey;
    // The bars take their height from the frame before.
    frame();
    frame();
  }
  ~UiDriver() { set_current_language(Language::Fr); }
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  App& app() { return *app_; }
  const FakeEnv& env() const { return env_; }
  const WidgetRecorder& widgets() const { return app_->widget_trace; }

  // With bodies set, frames draw the panels around the top area with these
  // window bodies; otherwise they run the whole per-frame step.
  std::optional<WindowBodies> bodies;
  // When set, frames draw only this, inside a window of its own (a menu's
  // body in a popup, say), and hovers and clicks reach it.
  std::function<void()> alone;

  // The pointer's button events come from a finger in the frames that follow.
  bool touch = false;

  void frame() {
    FrameInput input;
    input.touch_pointer = touch;
    frame(input);
  }
  // `input` reaches the per-frame step only when no bodies are set.
  void frame(const FrameInput& input) {
    gui_.frame([&] {
      if (alone) {
        app_->widget_trace.begin_frame();
        ImGui::Begin("alone");
        alone();
        ImGui::End();
        return;
      }
      if (!bodies) {
        app_->update(input);
        return;
      }
      app_->widget_trace.begin_frame();
      show_panels(app_->panel_layout, app_->layers_panel_width,
                  {[&] { show_top_area_and_windows(*app_, *bodies); },
                   {},
                   [&] { show_footer(*app_); },
                   [&] { run_canvas_panel_closure(*app_, FrameInput{}); }});
    });
  }

  // One frame drawing only `body`, inside a window of its own.
  template <class Body>
  void draw_alone(const char* window, Body&& body) {
    gui_.frame([&] {
      app_->widget_trace.begin_frame();
      ImGui::Begin(window);
      body();
      ImGui::End();
    });
  }

  // The widget as drawn in the last frame; fails the test when absent.
  RecordedWidget find(std::string_view label, std::string_view window = {}) const {
    const RecordedWidget* w = widgets().find(label, window);
    EXPECT_NE(w, nullptr) << "no widget " << label;
    return w ? *w : RecordedWidget{};
  }
  bool shown(std::string_view label, std::string_view window = {}) const {
    return widgets().find(label, window) != nullptr;
  }

  // Rests the pointer on the widget for two frames.
  void hover(std::string_view label, std::string_view window = {}) {
    const RecordedWidget w = find(label, window);
    hover_at(w.centre_x(), w.centre_y());
  }
  void hover_at(float x, float y) {
    gui_.pointer(x, y, false);
    frame();
    frame();
  }
  // Press and release on the widget; the release frame is the last one.
  void click(std::string_view label, std::string_view window = {}) {
    const RecordedWidget w = find(label, window);
    click_at(w.centre_x(), w.centre_y());
  }
  void click_at(float x, float y) {
    gui_.pointer(x, y, false);
    frame();
    gui_.pointer(x, y, true);
    frame();
    gui_.pointer(x, y, false);
    frame();
  }
  // The close button in the title bar of the floating window with this title.
  // A window that fits its content takes its size over its first frames.
  void click_close(std::string_view title) {
    frame();
    const RecordedWidget w = find(title);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float half = ImGui::GetFontSize() * 0.5f;
    click_at(w.max_x - style.FramePadding.x - half, w.min_y + style.FramePadding.y + half);
  }
  void press_escape() { press_key(kEscapeKey); }
  void press_enter() { press_key(kEnterKey); }
  void press_tab() { press_key(kTabKey); }
  // One frame with the pointer at (x, y), the left button held or not.
  void pointer_frame(float x, float y, bool down) {
    gui_.pointer(x, y, down);
    frame();
  }
  // Held from now on, until changed again.
  void set_modifiers(bool shift, bool ctrl) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyShift = shift;
    io.KeyCtrl = ctrl;
  }
  // The characters arrive as typed text in one frame.
  void type(const char* utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
    frame();
  }

 private:
  static constexpr int kEscapeKey = 27;
  static constexpr int kEnterKey = 13;
  static constexpr int kTabKey = 9;
  void press_key(int key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    frame();
    io.KeysDown[key] = false;
    frame();
  }
  TempFolder home_;
  FakeEnv env_;
  HeadlessImGui gui_;
  std::unique_ptr<App> app_;
};

}  // namespace morv::testing
