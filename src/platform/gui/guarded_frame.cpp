#include "platform/gui/guarded_frame.hpp"

#include <cstdlib>
#include <cstring>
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

// A draw list split in channels holds the current channel's buffers while
// channel 0 holds its own, both by shallow copies. Left so by a throw, the
// next frame's split would hand one buffer to two owners: give the list its
// own buffers back, as the merge would have, without allocating.
void unsplit(ImDrawList& list) {
  ImDrawListSplitter& split = list._Splitter;
  if (split._Count <= 1 || split._Current == 0) return;
  ImDrawChannel& own = split._Channels[0];
  ImDrawChannel& current = split._Channels[split._Current];
  std::memcpy(static_cast<void*>(&current._CmdBuffer), &list.CmdBuffer, sizeof list.CmdBuffer);
  std::memcpy(static_cast<void*>(&current._IdxBuffer), &list.IdxBuffer, sizeof list.IdxBuffer);
  std::memcpy(static_cast<void*>(&list.CmdBuffer), &own._CmdBuffer, sizeof list.CmdBuffer);
  std::memcpy(static_cast<void*>(&list.IdxBuffer), &own._IdxBuffer, sizeof list.IdxBuffer);
  std::memset(static_cast<void*>(&own), 0, sizeof own);
  split._Current = 0;
  split._Count = 1;
}

void unsplit_every_window() {
  for (ImGuiWindow* window : GImGui->Windows) {
    if (window->DrawList != nullptr) unsplit(*window->DrawList);
  }
}

// Winding up may itself find no memory: the window stack is popped first,
// which frees nothing but needs nothing either, and a failed end of frame
// leaves the next NewFrame to start over.
void wind_up_frame() {
  unsplit_every_window();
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
