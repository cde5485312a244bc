// A hidden window with an OpenGL 3.3 core context and the toolkit's
// renderer on it, for the tests that draw on a real device. Its framebuffer
// has one sample a pixel as the editor's window has, so that what is drawn
// on it has the edges the editor shows; a test may ask for more samples (the
// editor's window had 4, and the look of its strokes is kept).
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <vector>

#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"

namespace morv {

class GlContext {
 public:
  explicit GlContext(int width = 640, int height = 480, int samples = 0) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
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

  // The window's bottom-up RGBA rows as the screen shows them: the samples
  // of each pixel averaged, as the driver does when it shows the frame (a
  // plain read of a multisampled window may return one sample instead).
  std::vector<uint8_t> read_pixels(int width, int height) const {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    const auto gen =
        reinterpret_cast<void (*)(GLsizei, GLuint*)>(SDL_GL_GetProcAddress("glGenFramebuffers"));
    const auto remove = reinterpret_cast<void (*)(GLsizei, const GLuint*)>(
        SDL_GL_GetProcAddress("glDeleteFramebuffers"));
    const auto bind =
        reinterpret_cast<void (*)(GLenum, GLuint)>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    const auto attach = reinterpret_cast<void (*)(GLenum, GLenum, GLenum, GLuint, GLint)>(
        SDL_GL_GetProcAddress("glFramebufferTexture2D"));
    const auto blit =
        reinterpret_cast<void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                  GLbitfield, GLenum)>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    GLuint framebuffer = 0, texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    gen(1, &framebuffer);
    bind(GL_DRAW_FRAMEBUFFER, framebuffer);
    attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bind(GL_READ_FRAMEBUFFER, 0);
    blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bind(GL_FRAMEBUFFER, 0);
    remove(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return pixels;
  }

  // Begins a toolkit frame on a display of width × height.
  void begin_frame(int width, int height) const {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
  }

  // The toolkit's frame, begun by the caller, rendered over `clear` (RGBA)
  // and read back as read_pixels gives it.
  std::vector<uint8_t> render_frame(int width, int height, const float (&clear)[4]) const {
    ImGui::Render();
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return read_pixels(width, height);
  }

  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool backend_ = false;
};

}  // namespace morv
