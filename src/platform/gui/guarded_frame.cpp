#include "platform/gui/guarded_frame.hpp"

#include <cstdlib>
#include <new>

#include "imgui.h"
#include "imgui_internal.h"

namespace morv {

void* toolkit_alloc(size_t size, void*) {
  void* pointer = std::malloc(size);
  if (!pointer && size > 0) throw std::bad_alloc();
  return pointer;
}

void toolkit_free(void* pointer, void*) { std::free(pointer); }

void use_throwing_toolkit_allocator() {
  ImGui::SetAllocatorFunctions(&toolkit_alloc, &toolkit_free);
}

namespace {

// Winding up may itself find no memory: the window stack is popped first,
// which frees nothing but needs nothing either, and a failed end of frame
// leaves the next NewFrame to start over.
void wind_up_frame() {
  try {
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    if (GImGui->WithinFrameScope) ImGui::EndFrame();
  } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): the next frame starts over
    GImGui->WithinFrameScope = false;
    GImGui->FrameCountEnded = GImGui->FrameCount;
  }
}

}  // namespace

FrameEnd run_guarded_frame(const std::function<void()>& body) {
  try {
    ImGui::NewFrame();
    body();
    ImGui::Render();
    return FrameEnd::Drawn;
  } catch (const std::bad_alloc&) {
    wind_up_frame();
    return FrameEnd::OutOfMemory;
  }
}

}  // namespace morv
