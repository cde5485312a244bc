// A frame that runs out of memory is dropped, never the process: thrown
// from our drawing or from the toolkit's own growth, deep inside windows,
// groups and split draw lists, it leaves the toolkit ready for a frame that
// draws as the one before.
#include "platform/gui/guarded_frame.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>

#include "imgui.h"
#include "imgui_internal.h"
#include "support/headless_imgui.hpp"

// Where the sanitizer would stop the process on an impossible request, it
// answers as malloc does, which is what the allocator is tested on.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace morv {
namespace {

// The toolkit's allocator with a smaller memory: one request past the cap
// finds none, as malloc does under an address-space limit.
size_t g_request_cap = SIZE_MAX;
void* capped_alloc(size_t size, void* user_data) {
  if (size > g_request_cap) throw std::bad_alloc();
  return toolkit_alloc(size, user_data);
}

struct CappedToolkit {
  CappedToolkit() { ImGui::SetAllocatorFunctions(&capped_alloc, &toolkit_free); }
  ~CappedToolkit() {
    g_request_cap = SIZE_MAX;
    use_throwing_toolkit_allocator();
  }
};

// A window with a child, a group, an id and a style pushed, and its draw
// list split in two, as a layer row draws; `inside` runs in the middle.
void nested_window(const std::function<void()>& inside) {
  ImGui::Begin("panel");
  ImGui::BeginChild("scroll", ImVec2(0.0f, 300.0f));
  ImGui::PushID(7);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 2.0f));
  ImGui::BeginGroup();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::Button("row");
  inside();
  draw->ChannelsMerge();
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::EndChild();
  ImGui::End();
}

ImRect button_rect() {
  ImRect rect;
  nested_window([&] { rect = GImGui->LastItemData.Rect; });
  return rect;
}

TEST(GuardedFrame, OutOfMemoryDropsTheFrameAndTheNextDrawsAsBefore) {
  testing::HeadlessImGui gui;
  CappedToolkit toolkit;
  struct Case {
    const char* name;
    std::function<void()> inside;
  };
  const Case cases[] = {
      {"our own drawing", [] { throw std::bad_alloc(); }},
      {"the toolkit's draw list growing",
       [] {
         g_request_cap = size_t{64} << 20;
         ImDrawList* draw = ImGui::GetWindowDrawList();
         for (int i = 0; i < 4'000'000; ++i) {
           draw->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), IM_COL32_WHITE);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImRect before;
    ASSERT_EQ(run_guarded_frame([&] { before = button_rect(); }), FrameEnd::Drawn);
    EXPECT_EQ(run_guarded_frame([&] { nested_window(c.inside); }), FrameEnd::OutOfMemory);
    g_request_cap = SIZE_MAX;
    EXPECT_FALSE(GImGui->WithinFrameScope);
    EXPECT_EQ(GImGui->CurrentWindowStack.Size, 0);
    ImRect after;
    ASSERT_EQ(run_guarded_frame([&] { after = button_rect(); }), FrameEnd::Drawn);
    EXPECT_TRUE(ImGui::GetDrawData()->Valid);
    EXPECT_EQ(GImGui->CurrentWindowStack.Size, 0);
    EXPECT_EQ(after.Min.x, before.Min.x);
    EXPECT_EQ(after.Min.y, before.Min.y);
    EXPECT_EQ(after.Max.y, before.Max.y);
  }
}

TEST(GuardedFrame, ToolkitAllocatorThrowsWhereMallocGivesNothing) {
  EXPECT_THROW(toolkit_alloc(SIZE_MAX / 2, nullptr), std::bad_alloc);
  void* small = toolkit_alloc(16, nullptr);
  EXPECT_NE(small, nullptr);
  toolkit_free(small, nullptr);
}

}  // namespace
}  // namespace morv
