// A frame showing what the last frame drawn showed is not drawn again, the
// window keeping its pixels: its look must tell it from any frame that
// shows something else (a colour, a place, a texture, the clear colour, the
// window's size, a texture's pixels written), and a frame with a draw the
// look cannot see is never taken for another.
#include "platform/gui/frame_look.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gui/premultiplied_draw.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

using testing::HeadlessImGui;

struct Scene {
  ImU32 colour = IM_COL32(200, 10, 10, 255);
  float x = 40.0f;
  ImTextureID texture = reinterpret_cast<ImTextureID>(7);
  bool premultiplied = false;
  ImDrawCallback callback = nullptr;
  float clear_red = 0.1f;
  float width = 1100.0f;
};

FrameLook look(HeadlessImGui& gui, const Scene& s) {
  ImGui::GetIO().DisplaySize = ImVec2(s.width, 760.0f);
  gui.frame([&] {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddRectFilled({s.x, 30.0f}, {s.x + 50.0f, 80.0f}, s.colour);
    if (s.premultiplied) begin_premultiplied_draws(list);
    list->AddImage(s.texture, {100.0f, 100.0f}, {200.0f, 200.0f});
    if (s.premultiplied) end_premultiplied_draws(list);
    if (s.callback != nullptr) list->AddCallback(s.callback, nullptr);
  });
  const float clear[4] = {s.clear_red, 0.2f, 0.3f, 1.0f};
  return look_of(*ImGui::GetDrawData(), clear);
}

void draws_nothing(const ImDrawList*, const ImDrawCmd*) {}

TEST(FrameLook, TellsApartWhatTheWindowShows) {
  HeadlessImGui gui;
  const FrameLook base = look(gui, Scene{});
  EXPECT_TRUE(base.same_as(look(gui, Scene{}))) << "the same frame again";

  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
  };
  const std::vector<Case> changes = {
      {"a colour", [](Scene& s) { s.colour = IM_COL32(200, 10, 11, 255); }},
      {"a place, by a pixel", [](Scene& s) { s.x += 1.0f; }},
      {"another texture", [](Scene& s) { s.texture = reinterpret_cast<ImTextureID>(8); }},
      {"a premultiplied bracket", [](Scene& s) { s.premultiplied = true; }},
      {"the clear colour", [](Scene& s) { s.clear_red = 0.11f; }},
      {"the window's width", [](Scene& s) { s.width = 1101.0f; }},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    Scene changed;
    c.change(changed);
    const FrameLook other = look(gui, changed);
    EXPECT_TRUE(other.comparable);
    EXPECT_FALSE(other.same_as(base));
    EXPECT_TRUE(other.same_as(look(gui, changed)));
  }

  note_texture_written();
  EXPECT_FALSE(look(gui, Scene{}).same_as(base)) << "a texture's pixels written since";

  Scene unseen;
  unseen.callback = draws_nothing;
  const FrameLook blind = look(gui, unseen);
  EXPECT_FALSE(blind.comparable);
  EXPECT_FALSE(blind.same_as(look(gui, unseen))) << "a draw the look cannot see";
}

}  // namespace
}  // namespace morv
