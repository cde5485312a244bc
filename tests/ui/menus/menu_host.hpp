// A menu body inside an open popup standing in for its menu of the bar, on
// the headless UI driver: opened on the first frame, reopened on demand, and
// whether it is still open after the last frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "imgui.h"
#include "support/ui_driver.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv::testing {

class MenuHost {
 public:
  explicit MenuHost(std::function<void(App&, const WindowBodies&)> body,
                    std::optional<std::string> settings = std::string("{}"))
      : ui(std::move(settings)), body_(std::move(body)) {
    ui.alone = [this] {
      if (first_) ImGui::OpenPopup("menu");
      first_ = false;
      open_ = ImGui::BeginPopup("menu");
      if (open_) {
        body_(ui.app(), bodies_);
        ImGui::EndPopup();
      }
    };
    reopen();
  }
  void reopen() {
    first_ = true;
    ui.frame();
    ui.frame();
  }
  bool open() const { return open_; }
  // Opens the submenu under `entry` and clicks `item` in it.
  void click_in_submenu(std::string_view entry, std::string_view item) {
    if (!open_) reopen();
    ui.hover(entry);
    ui.click(item);
  }

  UiDriver ui;

 private:
  std::function<void(App&, const WindowBodies&)> body_;
  WindowBodies bodies_;
  bool first_ = true;
  bool open_ = false;
};

}  // namespace morv::testing
