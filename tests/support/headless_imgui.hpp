// A GUI toolkit context without a window, for drawing panels in tests: the
// font atlas is built, frames run with a fixed display size and synthetic
// pointer input.
#pragma once

#include "imgui.h"

namespace morv::testing {

class HeadlessImGui {
 public:
  explicit HeadlessImGui(float width = 1100.0f, float height = 760.0f) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    // As the OpenGL 3 backend does: large draw lists start new vertex offsets.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(context_); }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  template <class Body>
  void frame(Body&& body) {
    ImGui::NewFrame();
    body();
    ImGui::Render();
  }

  void pointer(float x, float y, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
  }

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace morv::testing
