// A hidden window with an OpenGL 3.3 core context and the toolkit's
// renderer on it, for the tests that draw on a real device.
#pragma once

#include <SDL.h>

#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"

namespace morv {

class GlContext {
 public:
  explicit GlContext(int width = 640, int height = 480) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ = SDL_CreateWindow("gl", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return;
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) return;
    imgui_ = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    backend_ = ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  ~GlContext() {
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  bool ok() const { return backend_; }

  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool backend_ = false;
};

}  // namespace morv
